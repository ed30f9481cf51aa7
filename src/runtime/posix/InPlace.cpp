#include "runtime/posix/InPlace.h"

#include "runtime/Wipe.h"
#include "runtime/posix/FileIo.h"
#include "runtime/posix/TemporaryFile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace runtime::posix {

namespace {

// The file's old bytes, put back where a write in place fails part-way.
bool Restore(int fd, QByteArrayView old) {
    Step("restore");
    return WriteAll(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && SyncFile(fd) == 0;
}

} // namespace

bool OpenToTheUserAlone(const TTarget &target) {
    const struct stat &st = target.file;
    if (!target.exists || st.st_uid != ::geteuid() || st.st_nlink != 1 || (st.st_mode & 077) != 0)
        return false;
    const TFd fd(::openat(target.folder.get(), target.name.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    // An ACL names others who may have opened it.
    return ::fgetxattr(fd.get(), "system.posix_acl_access", nullptr, 0) < 0 &&
           (errno == ENODATA || errno == ENOTSUP);
}

TInPlace WriteInPlace(const TTarget &target, QByteArrayView content, const TWriteRules &rules) {
    Step("open");
    const TFd fd(::openat(target.folder.get(), target.name.constData(),
                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.get(), &st) != 0)
        return TInPlace::Failed;
    if (!S_ISREG(st.st_mode) || st.st_dev != target.file.st_dev ||
        st.st_ino != target.file.st_ino) {
        errno = EAGAIN; // replaced since it was looked at
        return TInPlace::Failed;
    }
    Step("read");
    std::optional<QByteArray> old = ReadAll(fd.get(), st.st_size);
    if (!old)
        return TInPlace::Failed;
    const TWipeOnExit wipeOld(*old);
    const qsizetype oldSize = old->size();
    const qsizetype newSize = content.size();
    // Room first: a full disk or a file size limit fails before a byte of
    // the old file, or its mode, is touched. The limit holds for every size
    // the file reaches: the new content, padded to the old size while it is
    // shorter, and the old bytes where they go back.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(std::max(newSize, oldSize)) > limit.rlim_cur) {
        errno = EFBIG;
        return TInPlace::Failed;
    }
    if (newSize > oldSize) {
        Step("fallocate");
        if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(newSize)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return TInPlace::Failed;
    }
    // Passwords never lie in a file others may read, not for a moment: the
    // mode goes first, and back where the write fails.
    const mode_t oldMode = st.st_mode & 07777;
    const mode_t mode = FinalMode(target, rules);
    if (oldMode != mode) {
        Step("fchmod");
        if (::fchmod(fd.get(), mode) != 0)
            return TInPlace::Failed;
    }
    // A shorter content is written padded to the old size, so that the file
    // reads as the new content before it is cut.
    QByteArray padded;
    const TWipeOnExit wipePadded(padded);
    QByteArrayView written = content;
    if (newSize < oldSize) {
        // Whole line breaks at the end; a piece of one, where the room is
        // not a multiple of it, comes first.
        const QByteArray filler = rules.filler.isEmpty() ? QByteArray("\n") : rules.filler;
        const qsizetype room = oldSize - newSize;
        padded.reserve(oldSize);
        padded.append(content);
        padded.append(filler.last(room % filler.size()));
        while (padded.size() < oldSize)
            padded.append(filler);
        written = padded;
    }
    // Written, synced, cut and synced again; the old bytes go back where
    // any of it fails.
    const bool done = [&] {
        Step("write");
        if (!WriteAll(fd.get(), written))
            return false;
        Step("sync");
        if (SyncFile(fd.get()) != 0)
            return false;
        if (newSize < oldSize) {
            Step("truncate");
            if (::ftruncate(fd.get(), off_t(newSize)) != 0)
                return false;
            Step("sync");
            if (SyncFile(fd.get()) != 0)
                return false;
        }
        return true;
    }();
    if (done)
        return TInPlace::Written;
    // What failed is what the caller is told, not what the restore met.
    const int error = errno;
    const bool restored = Restore(fd.get(), *old);
    const bool modeBack = oldMode == mode || ::fchmod(fd.get(), oldMode) == 0;
    const TInPlace result = restored && modeBack ? TInPlace::Failed : TInPlace::Damaged;
    errno = error;
    return result;
}

} // namespace runtime::posix
