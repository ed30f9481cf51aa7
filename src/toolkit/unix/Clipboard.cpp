#include "toolkit/Clipboard.h"

#include <QGuiApplication>
#include <QMimeData>

namespace toolkit {

namespace {

// The mark that KDE's Klipper and other clipboard managers of X11 and
// Wayland desktops honour.
const QString kPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

} // namespace

void CopySecretText(const QString &text, QClipboard::Mode mode) {
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(kPasswordManagerHint, QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, mode);
}

} // namespace toolkit
