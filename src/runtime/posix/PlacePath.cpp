#include "runtime/FilePlace.h"

#include <QFile>

namespace runtime {

TFilePlace TFilePlace::FromNativePath(const QByteArray &path) {
    TFilePlace place;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        place.folderPath = ".";
        place.name = path;
    } else {
        place.folderPath = slash == 0 ? QByteArray("/") : path.first(slash);
        place.name = path.sliced(slash + 1);
    }
    return place;
}

TFilePlace TFilePlace::FromPath(const QString &path) {
    return FromNativePath(NativePath(path));
}

// The bytes of names are the system's; as text they are read in the
// locale's encoding, as Qt reads them.
QByteArray NativePath(const QString &path) {
    return QFile::encodeName(path);
}

QString PathText(const QByteArray &nativePath) {
    return QFile::decodeName(nativePath);
}

TNameFault NameFault(const QByteArray &) {
    return TNameFault::None;
}

} // namespace runtime
