/*
 * Hands http and https addresses to the desktop's opener; other schemes are dropped silently.
 */
#include "toolkit/WebAddress.h"

#include <QDesktopServices>

namespace toolkit {

void OpenWebAddress(QWidget *, const QUrl &address) {
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(address);
}

} // namespace toolkit
