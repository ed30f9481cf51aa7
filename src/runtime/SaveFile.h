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

// What a file holds when it is a regular file (or a link to one) that can be
// read; none for anything else (missing, a folder, a pipe, a device), and
// without waiting on it.
std::optional<QByteArray> ReadRegularFile(const TFilePlace &place);

// Gives the file `content`, or creates it with it. Where a temporary file can
// be made in the same folder the replacement is atomic and durable: the
// content goes to a temporary file (private, 0600, from its creation),
// which is synced and then renamed over the target, and the folder synced;
// the target keeps its owner, group and mode, and a new file gets
// `newFileMode` (less the umask). Where no temporary file can be made (a
// folder the user may not write) or the owner could not be kept, an
// existing file that the user may write is written in place, synced.
// Returns false on any failure (no access, no room, a failed write or sync,
// something other than a regular file at the target); after a failure of
// the atomic replacement the target is exactly as it was.
// Temporary files that earlier writes into the same folder left behind when
// they were killed (on file systems that cannot make unnamed temporary
// files) are removed.
bool WriteFileContent(const TFilePlace &place, QByteArrayView content, mode_t newFileMode);

// The same for a file given by its path.
bool SaveFileAtomically(const QString &path, QByteArrayView content, mode_t newFileMode = 0666);

// Tests replace the system's fsync to see a failing sync through.
using TSyncFunction = int (*)(int fd);
void SetSyncForTesting(TSyncFunction sync);

} // namespace runtime
