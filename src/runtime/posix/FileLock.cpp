#include "runtime/FileLock.h"

#include "runtime/posix/Descriptor.h"
#include "runtime/posix/FilePath.h"
#include "runtime/posix/LockWait.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace runtime {

struct TFileLock::TNative {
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

// Which file the path's name gives: none, or its device and inode.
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

// What shows that a write ended: the file the name gives, and when it was
// last changed (a direct write keeps the file but changes it).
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

// The wait is for a write that holds the lock without ending: it starts
// again whenever another write ended meanwhile (the file was replaced, or
// written directly), so that a line of writes by other copies is waited
// through, up to kMostWaits waits in all. The system wakes every waiter
// when a lock is released, in no set order, so a write may be passed over
// a few times in a long line.
class TStoreWait {
public:
    TStoreWait(const TFilePath &file, int waitMs) : filePath_(file), waitMs_(waitMs) {
        all_.start();
        sinceProgress_.start();
        mark_ = MarkOf(posix::Resolve(file));
    }

    // What is left of the wait since the last write that ended.
    int Left() const { return std::max(0, waitMs_ - int(sinceProgress_.elapsed())); }

    // Whether another write ended since the last look, while the waits in
    // all last: then the wait starts again.
    bool Progressed() {
        const TMark now = MarkOf(posix::Resolve(filePath_));
        if (now == mark_ || all_.elapsed() >= qint64(waitMs_) * kMostWaits)
            return false;
        mark_ = now;
        sinceProgress_.restart();
        return true;
    }

    // After a look that found the file replaced or made meanwhile.
    bool KeepWaiting() { return Progressed() || sinceProgress_.elapsed() < waitMs_; }

private:
    static constexpr int kMostWaits = 10;
    const TFilePath &filePath_;
    const int waitMs_;
    QElapsedTimer all_;
    QElapsedTimer sinceProgress_;
    TMark mark_;
};

// What a write locks: the target's file where it exists and the user may
// write it, otherwise its folder, which must be readable to be locked.
struct TLockable {
    posix::TFd fd;
    bool onFile = false;
};

enum class TOpened { Opened, Replaced, Failed };

// Opens what a write locks for `target`, whose file was `seen`: Replaced
// where the file is another one by now.
TOpened OpenLockable(const posix::TTarget &target, const TWhich &seen, TLockable &lockable) {
    if (seen.exists) {
        lockable.fd.Reset(::openat(target.directory.get(), target.name.constData(),
                                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (lockable.fd.Valid() && (::fstat(lockable.fd.get(), &st) != 0 ||
                                    st.st_ino != seen.inode || st.st_dev != seen.device))
            return TOpened::Replaced;
        if (!lockable.fd.Valid() && !Refused(errno))
            return TOpened::Failed;
        lockable.onFile = lockable.fd.Valid();
    }
    if (!lockable.onFile)
        lockable.fd.Reset(
            ::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return lockable.fd.Valid() ? TOpened::Opened : TOpened::Failed;
}

bool Lock(const TLockable &lockable, int waitMs) {
    return lockable.onFile ? LockFile(lockable.fd.get(), F_WRLCK, waitMs)
                           : LockFolder(lockable.fd.get(), waitMs);
}

} // namespace

TFileLock::TFileLock(const TFilePath &file, int waitMs) : native_(std::make_unique<TNative>()) {
    TStoreWait wait(file, waitMs);
    for (;;) {
        const int left = wait.Left();
        const std::optional<posix::TTarget> target = posix::Resolve(file);
        if (!target)
            return; // nothing that could be written
        const TWhich seen = WhichOf(*target);
        TLockable lockable;
        const TOpened opened = OpenLockable(*target, seen, lockable);
        if (opened == TOpened::Replaced && wait.KeepWaiting())
            continue; // replaced since it was looked at
        if (opened != TOpened::Opened)
            return;
        if (!Lock(lockable, left)) {
            if (errno == EWOULDBLOCK && wait.Progressed())
                continue; // the time ran out in a line of writes
            return;
        }
        const std::optional<posix::TTarget> now = posix::Resolve(file);
        if (now && WhichOf(*now) == seen) {
            native_->fd = std::move(lockable.fd);
            locked_ = true;
            return;
        }
        // Replaced or made while this write waited.
        if (!wait.KeepWaiting())
            return;
    }
}

TFileLock::~TFileLock() = default;

std::optional<QByteArray> ReadBetweenWrites(const TFilePath &file, int waitMs) {
    const posix::TFd fd = posix::OpenForReading(file);
    if (!fd.Valid())
        return std::nullopt;
    // Held while reading, and dropped with the descriptor. A write that
    // holds its lock longer than the wait is read as it stands.
    LockFile(fd.get(), F_RDLCK, waitMs);
    return posix::ReadToEnd(fd.get());
}

} // namespace runtime
