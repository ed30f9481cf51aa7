#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace runtime {

// A directory held open, so that files in it are reached through it whatever
// the bytes or the length of its path. What holds it open is the system's
// (a descriptor); the file layer of each system reaches it through Native().
class TDirectory {
public:
    struct TNative;

    // Opens the directory; null when it cannot be opened.
    static std::shared_ptr<const TDirectory> Open(const QByteArray &nativePath);
    ~TDirectory();
    TDirectory(const TDirectory &) = delete;
    TDirectory &operator=(const TDirectory &) = delete;

    const TNative &Native() const { return *native_; }

private:
    explicit TDirectory(std::unique_ptr<TNative> native);
    std::unique_ptr<TNative> native_;
};

// Where a file lies: its directory, held open or named by its path, and its
// name in that directory, all as the system spells them (bytes).
struct TFilePath {
    std::shared_ptr<const TDirectory> directory; // when set, the path below is not used
    QByteArray directoryPath;                    // used when no directory is held open
    QByteArray name;

    // A file's directory and name from its path as bytes, or as text (the path
    // the save dialog gives).
    static TFilePath FromNativePath(const QByteArray &path);
    static TFilePath FromPath(const QString &path);
};

// What keeps a name from naming a file of its own on this system: on
// Windows a name that ends with a dot or a space (the system drops them),
// a device's name (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, with or without
// an extension), a colon (it names a stream of another file) or a character
// that Windows allows in no name; nothing on Unix, where a name is any bytes
// but '/' and zero.
enum class TNameFault { None, TrailingDotOrSpace, DeviceName, Stream, Character };
TNameFault NameFault(const QByteArray &name);

// A path given as text as the system spells it (bytes), and back, for
// showing: the locale's encoding on Unix, UTF-8 on Windows (with '/'
// between names, shown as '\').
QByteArray NativePath(const QString &path);
QString PathText(const QByteArray &nativePath);

// Every link on the way to a file, in its folders' part of the path as at
// its name, is followed only as the kernel's rule for shared folders
// (fs.protected_symlinks) would follow a link at the end, whether or not
// the system has that rule on: in a sticky folder that others may write,
// only a link owned by the user or by the folder's owner; elsewhere any
// link. The path is walked a name at a time for this. A link that may not
// be followed, or that names nothing, reads as no file and cannot be
// written.

// What a file holds when it is a regular file (or a link to one) that can be
// read; none for anything else (missing, a folder, a pipe, a device), and
// without waiting on it.
std::optional<QByteArray> ReadRegularFile(const TFilePath &file);

// Whether the user may neither write the file at the path nor make one in
// its folder: not by the rights on them, nor on a read-only file system.
bool WritingRefused(const TFilePath &file);

// Whether anything is at the path's name (a file, a folder, a link even to
// nothing).
bool SomethingAt(const TFilePath &file);

} // namespace runtime
