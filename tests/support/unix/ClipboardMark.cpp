/*
 * Asks Qt's clipboard for the hint; a clipboard without data counts as unmarked.
 */
#include "support/ClipboardMark.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool ClipboardCarriesSecretMark() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}
