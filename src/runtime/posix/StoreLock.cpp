#include "runtime/StoreLock.h"

#include "runtime/posix/Descriptor.h"
#include "runtime/posix/FilePlace.h"
#include "runtime/posix/LockWait.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace runtime {

struct TStoreLock::TNative {
    posix::TFd fd; // closing it releases the lock
};

namespace {

// A lock of the kind the kernel keeps for each open file (not for each
// process), on the whole file: `type` is F_WRLCK or F_RDLCK.
bool LockFile(int fd, short type, int waitMs) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return posix::LockWithin(
        waitMs, [&] { return ::fcntl(fd, F_OFD_SETLK, &lock); },
        [&] { return ::fcntl(fd, F_OFD_SETLKW, &lock); });
}

bool LockFolder(int fd, int waitMs) {
    return posix::LockWithin(
        waitMs, [fd] { return ::flock(fd, LOCK_EX | LOCK_NB); },
        [fd] { return ::flock(fd, LOCK_EX); });
}

// Which file the place's name gives: none, or its device and inode.
struct TWhich {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const TWhich &) const = default;
};

TWhich WhichOf(const posix::TTarget &target) {
    if (!target.exists)
        return {};
    return {true, target.file.st_dev, target.file.st_ino};
}

bool Refused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

} // namespace

TStoreLock::TStoreLock(const TFilePlace &place, int waitMs) : native_(std::make_unique<TNative>()) {
    QElapsedTimer waited;
    waited.start();
    // Once more where the file was replaced or made while this store
    // waited, for as long as the time lasts.
    for (bool first = true; first || waited.elapsed() < waitMs; first = false) {
        const int left = std::max(0, waitMs - int(waited.elapsed()));
        const std::optional<posix::TTarget> target = posix::Resolve(place);
        if (!target)
            return; // nothing that could be written
        const TWhich seen = WhichOf(*target);
        posix::TFd fd;
        bool onFile = false;
        if (seen.exists) {
            fd.Reset(::openat(target->folder.get(), target->name.constData(),
                              O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            if (fd.Valid() && (::fstat(fd.get(), &st) != 0 || st.st_ino != seen.inode ||
                               st.st_dev != seen.device))
                continue; // replaced since it was looked at
            if (!fd.Valid() && !Refused(errno))
                return;
            onFile = fd.Valid();
        }
        if (onFile) {
            if (!LockFile(fd.get(), F_WRLCK, left))
                return;
        } else {
            // No file the user may write: the folder, which must be
            // readable to be locked.
            fd.Reset(::openat(target->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!fd.Valid() || !LockFolder(fd.get(), left))
                return;
        }
        const std::optional<posix::TTarget> now = posix::Resolve(place);
        if (now && WhichOf(*now) == seen) {
            native_->fd = std::move(fd);
            locked_ = true;
            return;
        }
    }
}

TStoreLock::~TStoreLock() = default;

std::optional<QByteArray> ReadBetweenStores(const TFilePlace &place, int waitMs) {
    const posix::TFd fd = posix::OpenForReading(place);
    if (!fd.Valid())
        return std::nullopt;
    // Held while reading, and dropped with the descriptor. A store that
    // holds its lock longer than the wait is read as it stands.
    LockFile(fd.get(), F_RDLCK, waitMs);
    return posix::ReadToEnd(fd.get());
}

} // namespace runtime
