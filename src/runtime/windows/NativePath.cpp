#include "runtime/FilePath.h"

#include <QDir>

namespace runtime {

// Paths are held as UTF-8, so that names in any script come through; '\'
// and '/' both part names, as on the system.
TFilePath TFilePath::FromNativePath(const QByteArray &path) {
    TFilePath file;
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash < 0) {
        // "C:name" is a name in the drive's current folder.
        const bool drive = path.size() >= 2 && path[1] == ':';
        file.directoryPath = drive ? path.first(2) : QByteArray(".");
        file.name = drive ? path.sliced(2) : path;
    } else {
        const bool root = slash == 0 || (slash == 2 && path[1] == ':');
        file.directoryPath = path.first(root ? slash + 1 : slash);
        file.name = path.sliced(slash + 1);
    }
    return file;
}

TFilePath TFilePath::FromPath(const QString &path) {
    return FromNativePath(NativePath(path));
}

QByteArray NativePath(const QString &path) {
    return QDir::fromNativeSeparators(path).toUtf8();
}

QString PathText(const QByteArray &nativePath) {
    return QDir::toNativeSeparators(QString::fromUtf8(nativePath));
}

TNameFault NameFault(const QByteArray &name) {
    if (name.contains(':'))
        return TNameFault::Stream;
    for (const char c : name)
        if ((c >= 0 && c < 32) || QByteArrayView("<>\"|?*").contains(c))
            return TNameFault::Character;
    if (name.endsWith('.') || name.endsWith(' '))
        return TNameFault::TrailingDotOrSpace;
    // A device's name stands before the first dot, spaces after it ignored
    // ("CON .txt" is the console); COM and LPT also take the superscript
    // digits ¹, ² and ³.
    QString base =
        QString::fromUtf8(name.first(name.contains('.') ? name.indexOf('.') : name.size()))
            .toUpper();
    while (base.endsWith(u' '))
        base.chop(1);
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const bool numbered = base.size() == 4 &&
                          (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
                          (QStringView(u"123456789\u00b9\u00b2\u00b3").contains(base.back()));
    return devices.contains(base) || numbered ? TNameFault::DeviceName : TNameFault::None;
}

} // namespace runtime
