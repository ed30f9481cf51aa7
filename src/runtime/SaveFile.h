#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>

namespace runtime {

// A folder held open, so that files in it are reached through its descriptor
// whatever the bytes or the length of its path.
class TFolder {
public:
    // Opens the folder; null when it cannot be opened.
    static std::shared_ptr<const TFolder> Open(const QByteArray &nativePath);
    ~TFolder();
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    int Descriptor() const { return fd_; }

private:
    explicit TFolder(int fd) : fd_(fd) {}
    int fd_;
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

// How a file is written.
struct TWriteRules {
    // The mode of a new file, less the umask.
    mode_t newFileMode = 0666;
    // A file of secrets: a new one is the user's alone from its first byte,
    // and one written over loses its group's and others' permissions.
    bool privateFile = false;
    // What fills the room where new content shorter than the old is written
    // over it in place: line breaks, so that the file reads as the new
    // content while it is longer.
    QByteArray filler = "\n";

    // A list of passwords (CR LF lines).
    static TWriteRules Private() { return {0600, true, "\r\n"}; }
};

// A link at a file's place is followed only as the kernel's rule for shared
// folders (fs.protected_symlinks) would follow it, whether or not the
// system has that rule on: in a sticky folder that others may write, only a
// link owned by the user or by the folder's owner; elsewhere any link. A
// link that may not be followed, or that names nothing, reads as no file and
// cannot be written.

// What a file holds when it is a regular file (or a link to one) that can be
// read; none for anything else (missing, a folder, a pipe, a device), and
// without waiting on it.
std::optional<QByteArray> ReadRegularFile(const TFilePlace &place);

// Gives the file `content`, or creates it with it. Where a temporary file can
// be made in the file's folder the replacement is atomic and durable: the
// content goes to a temporary file (private, 0600, from its creation),
// which is synced and then renamed over the target, and the folder synced;
// the target keeps its owner, group, mode (less group's and others' rights
// for a private file), its ACL and its other extended attributes, and a new
// file gets the rules' mode (less the umask). An existing file that the
// user may write is written in place instead where no temporary file can be
// made (a folder the user may not write), where the owner or the attributes
// cannot be kept, or where it has other names (hard links): the room for
// the new content is made first, the old bytes are kept until the new ones
// are synced and put back when anything fails, and a shrinking file is
// written padded to its old size (with the rules' filler), synced and only
// then cut. In a sticky folder that others may write, a file that is
// neither the user's nor the folder's owner's is never written in place
// (fs.protected_regular). Returns false on any failure (no access, no room,
// a failed write or sync, something other than a regular file at the
// target, a link that may not be followed); the target is then exactly as
// it was. Temporary files that killed writes left in the target's own
// folder are removed: only the user's, of exactly the program's naming for
// that target, mode 0600, and in use by no write.
bool WriteFileContent(const TFilePlace &place, QByteArrayView content, const TWriteRules &rules);

// The same for content that comes a piece at a time (a list too long to be
// held whole): the pieces go to the temporary file as they come, and Commit
// replaces the target. Where the file is written in place the pieces are
// gathered first. Nothing is changed before Commit, and nothing at all
// when Write or Commit fails; a writer destroyed uncommitted leaves no
// trace.
class TFileWriter {
public:
    TFileWriter(const TFilePlace &place, const TWriteRules &rules);
    ~TFileWriter();
    TFileWriter(const TFileWriter &) = delete;
    TFileWriter &operator=(const TFileWriter &) = delete;

    // False once anything failed.
    bool Write(QByteArrayView piece);
    // Writes `last` as the final piece and puts the file in place.
    bool Commit(QByteArrayView last = {});

private:
    struct TState;
    std::unique_ptr<TState> d_;
};

// The same for a file given by its path.
bool SaveFileAtomically(const QString &path, QByteArrayView content, const TWriteRules &rules = {});

// Tests replace the system's fsync to see a failing sync through.
using TSyncFunction = int (*)(int fd);
void SetSyncForTesting(TSyncFunction sync);

// Tests see each step of an in-place write (its name, before the system call
// it stands for), so that they can fail or end the process there.
using TStepFunction = void (*)(const char *step);
void SetInPlaceStepForTesting(TStepFunction step);

} // namespace runtime
