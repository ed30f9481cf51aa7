#include "runtime/FilePath.h"

#include <QFile>

namespace runtime {

TFilePath TFilePath::FromNativePath(const QByteArray &path) {
    TFilePath file;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        file.directoryPath = ".";
        file.name = path;
    } else {
        file.directoryPath = slash == 0 ? QByteArray("/") : path.first(slash);
        file.name = path.sliced(slash + 1);
    }
    return file;
}

TFilePath TFilePath::FromPath(const QString &path) {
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
