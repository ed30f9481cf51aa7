/*
 * Derives the title from the executable's path and keeps it from the first call on.
 */
#include "toolkit/ApplicationTitle.h"

#include <QCoreApplication>

namespace toolkit {

QString ApplicationTitleFor(const QString &executablePath) {
    // Without a slash lastIndexOf gives -1 and the whole string stays; "/opt/MYTOOL.bin" becomes
    // "Mytool".
    QString name = executablePath.sliced(executablePath.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.first(1) + name.sliced(1).toLower();
    return name;
}

QString ApplicationTitle() {
    static const QString title = ApplicationTitleFor(QCoreApplication::applicationFilePath());
    return title;
}

} // namespace toolkit
