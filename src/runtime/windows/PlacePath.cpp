#include "runtime/FilePlace.h"

#include <QDir>

namespace runtime {

// Paths are held as UTF-8, so that names in any script come through; '\'
// and '/' both part names, as on the system.
TFilePlace TFilePlace::FromNativePath(const QByteArray &path) {
    TFilePlace place;
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash < 0) {
        // "C:name" is a name in the drive's current folder.
        const bool drive = path.size() >= 2 && path[1] == ':';
        place.folderPath = drive ? path.first(2) : QByteArray(".");
        place.name = drive ? path.sliced(2) : path;
    } else {
        const bool root = slash == 0 || (slash == 2 && path[1] == ':');
        place.folderPath = path.first(root ? slash + 1 : slash);
        place.name = path.sliced(slash + 1);
    }
    return place;
}

TFilePlace TFilePlace::FromPath(const QString &path) {
    return FromNativePath(NativePath(path));
}

QByteArray NativePath(const QString &path) {
    return QDir::fromNativeSeparators(path).toUtf8();
}

QString PathText(const QByteArray &nativePath) {
    return QDir::toNativeSeparators(QString::fromUtf8(nativePath));
}

} // namespace runtime
