#include "window/AppIcon.h"

#include <QPixmap>

// The image itself, compiled in: read without files or image plugins.
#include "window/resources/sortena.xpm"

QIcon AppIcon() {
    static const QPixmap image(sortena_xpm);
    return QIcon(image);
}
