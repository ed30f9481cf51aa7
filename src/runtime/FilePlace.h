#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace runtime {

// A folder held open, so that files in it are reached through it whatever
// the bytes or the length of its path. What holds it open is the system's
// (a descriptor); the file layer of each system reaches it through Native().
class TFolder {
public:
    struct TNative;

    // Opens the folder; null when it cannot be opened.
    static std::shared_ptr<const TFolder> Open(const QByteArray &nativePath);
    ~TFolder();
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    const TNative &Native() const { return *native_; }

private:
    explicit TFolder(std::unique_ptr<TNative> native);
    std::unique_ptr<TNative> native_;
};

// Where a file lies: its folder, held open or named by its path, and its
// name in that folder, all as the system spells them (bytes).
struct TFilePlace {
    std::shared_ptr<const TFolder> folder; // when set, the path below is not used
    QByteArray folderPath;                 // used when no folder is held open
    QByteArray name;

    // The place of a file given by its path as bytes, or as text (the path
    // the save dialog gives).
    static TFilePlace FromNativePath(const QByteArray &path);
    static TFilePlace FromPath(const QString &path);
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
std::optional<QByteArray> ReadRegularFile(const TFilePlace &place);

// Whether the user may neither write the file at the place nor make one in
// its folder: not by the rights on them, nor on a read-only file system.
bool WritingRefused(const TFilePlace &place);

// Whether anything is at the place's name (a file, a folder, a link even to
// nothing).
bool SomethingAt(const TFilePlace &place);

} // namespace runtime
