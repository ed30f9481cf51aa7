#include "toolkit/Clipboard.h"

#include <QGuiApplication>
#include <QMimeData>

namespace toolkit {

namespace {

// Clipboard formats by their registered names, as Qt's Windows clipboard
// passes them on.
QString Format(const char *name) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

// Clipboard managers and monitors leave the content alone; Windows keeps it
// out of the clipboard history (Win+V) and off the cloud clipboard.
const QString kExcludeFromMonitoring = Format("ExcludeClipboardContentFromMonitorProcessing");
const QString kInHistory = Format("CanIncludeInClipboardHistory");
const QString kToCloud = Format("CanUploadToCloudClipboard");

QByteArray Dword(quint32 value) {
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

void CopySecretText(const QString &text, QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard)
        return; // Windows has no selection to copy to
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(kExcludeFromMonitoring, QByteArray(1, '\0'));
    data->setData(kInHistory, Dword(0));
    data->setData(kToCloud, Dword(0));
    QGuiApplication::clipboard()->setMimeData(data, mode);
}

bool ClipboardMarkedSecret(QClipboard::Mode mode) {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    return data && data->hasFormat(kExcludeFromMonitoring) &&
           data->data(kInHistory).startsWith(Dword(0)) && data->data(kToCloud).startsWith(Dword(0));
}

} // namespace toolkit
