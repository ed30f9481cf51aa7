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
#include <cstdint>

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

// What shows that a store ended: the file the name gives, and when it was
// last changed (a store in place keeps the file but changes it).
struct TMark {
    TWhich which;
    std::int64_t changedSec = 0;
    std::int64_t changedNsec = 0;
    bool operator==(const TMark &) const = default;
};

TMark MarkOf(const std::optional<posix::TTarget> &target) {
    if (!target || !target->exists)
        return {};
    return {WhichOf(*target), target->file.st_ctim.tv_sec, target->file.st_ctim.tv_nsec};
}

bool Refused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

} // namespace

TStoreLock::TStoreLock(const TFilePlace &place, int waitMs) : native_(std::make_unique<TNative>()) {
    // The wait is for a store that holds the lock without ending: it starts
    // again whenever another store ended meanwhile (the file was replaced,
    // or changed in place), so that a line of stores by other copies is
    // waited through, up to kMostWaits waits in all. The system wakes every
    // waiter when a lock is released, in no set order, so a store may be
    // passed over a few times in a long line.
    constexpr int kMostWaits = 10;
    QElapsedTimer all;
    all.start();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    TMark mark = MarkOf(posix::Resolve(place));
    const auto progressed = [&] {
        const TMark now = MarkOf(posix::Resolve(place));
        if (now == mark || all.elapsed() >= qint64(waitMs) * kMostWaits)
            return false;
        mark = now;
        sinceProgress.restart();
        return true;
    };
    // After a look that found the file replaced or made meanwhile.
    const auto keepWaiting = [&] { return progressed() || sinceProgress.elapsed() < waitMs; };
    for (;;) {
        const int left = std::max(0, waitMs - int(sinceProgress.elapsed()));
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
                               st.st_dev != seen.device)) {
                if (keepWaiting())
                    continue; // replaced since it was looked at
                return;
            }
            if (!fd.Valid() && !Refused(errno))
                return;
            onFile = fd.Valid();
        }
        bool locked = false;
        if (onFile) {
            locked = LockFile(fd.get(), F_WRLCK, left);
        } else {
            // No file the user may write: the folder, which must be
            // readable to be locked.
            fd.Reset(::openat(target->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!fd.Valid())
                return;
            locked = LockFolder(fd.get(), left);
        }
        if (!locked) {
            if (errno == EWOULDBLOCK && progressed())
                continue; // the time ran out in a line of stores
            return;
        }
        const std::optional<posix::TTarget> now = posix::Resolve(place);
        if (now && WhichOf(*now) == seen) {
            native_->fd = std::move(fd);
            locked_ = true;
            return;
        }
        // Replaced or made while this store waited.
        if (!keepWaiting())
            return;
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
