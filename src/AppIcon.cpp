#include "AppIcon.h"

// The icon lives in the window library's resources, which must be
// registered by hand from a static library.
static void InitResources() {
    Q_INIT_RESOURCE(sortena);
}

QIcon AppIcon() {
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/sortena.xpm"));
}
