#include "runtime/posix/DirectWrite.h"

#include "runtime/DirectWrite.h"
#include "runtime/Wipe.h"
#include "runtime/posix/FileIo.h"
#include "runtime/posix/TemporaryFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace runtime::posix {

namespace {

// The open file as the shared direct write writes it.
class TDescriptorFile final : public TDirectWriteFile {
public:
    explicit TDescriptorFile(int fd) : fd_(fd) {}
    bool WriteAt(QByteArrayView bytes, qint64 at) override {
        return WriteAll(fd_, bytes, off_t(at));
    }
    bool Sync() override { return SyncFile(fd_) == 0; }
    bool Cut(qint64 size) override { return ::ftruncate(fd_, off_t(size)) == 0; }

private:
    int fd_;
};

// Holds back every signal that could end the process (SIGTERM, SIGINT,
// SIGHUP, ...) while it lives, so that none ends a direct write half-way:
// one that comes meanwhile is delivered once the write is done. SIGKILL
// cannot be held back, and faults are not.
class TSignalsHeldBack {
public:
    TSignalsHeldBack() {
        sigset_t all;
        sigfillset(&all);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
            sigdelset(&all, fault);
        held_ = ::pthread_sigmask(SIG_BLOCK, &all, &before_) == 0;
    }
    ~TSignalsHeldBack() {
        if (held_)
            ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    TSignalsHeldBack(const TSignalsHeldBack &) = delete;
    TSignalsHeldBack &operator=(const TSignalsHeldBack &) = delete;

private:
    sigset_t before_{};
    bool held_ = false;
};

} // namespace

bool OpenToTheUserAlone(const TTarget &target) {
    const struct stat &st = target.file;
    if (!target.exists || st.st_uid != ::geteuid() || st.st_nlink != 1 || (st.st_mode & 077) != 0)
        return false;
    const TFd fd(::openat(target.directory.get(), target.name.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    // An ACL names others who may have opened it.
    return ::fgetxattr(fd.get(), "system.posix_acl_access", nullptr, 0) < 0 &&
           (errno == ENODATA || errno == ENOTSUP);
}

TDirectWrite WriteDirectly(const TTarget &target, QByteArrayView content,
                           const TWriteRules &rules) {
    DirectWriteStep("open");
    const TFd fd(::openat(target.directory.get(), target.name.constData(),
                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.get(), &st) != 0)
        return TDirectWrite::Failed;
    if (!S_ISREG(st.st_mode) || st.st_dev != target.file.st_dev ||
        st.st_ino != target.file.st_ino) {
        errno = EAGAIN; // replaced since it was looked at
        return TDirectWrite::Failed;
    }
    DirectWriteStep("read");
    std::optional<QByteArray> old = ReadAll(fd.get(), st.st_size);
    if (!old)
        return TDirectWrite::Failed;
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
        return TDirectWrite::Failed;
    }
    if (newSize > oldSize) {
        DirectWriteStep("fallocate");
        if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(newSize)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return TDirectWrite::Failed;
    }
    // Passwords never lie in a file others may read, not for a moment: the
    // mode goes first, and back where the write fails.
    const mode_t oldMode = st.st_mode & 07777;
    const mode_t mode = FinalMode(target, rules);
    if (oldMode != mode) {
        DirectWriteStep("fchmod");
        if (::fchmod(fd.get(), mode) != 0)
            return TDirectWrite::Failed;
    }
    // Written, synced, cut and synced again; the old bytes go back where
    // any of it fails.
    TDescriptorFile file(fd.get());
    const TSignalsHeldBack heldBack;
    const bool done = WriteOver(file, content, *old, rules);
    if (done)
        return TDirectWrite::Written;
    // What failed is what the caller is told, not what the restore met.
    const int error = errno;
    const bool restored = PutBack(file, *old);
    const bool modeBack = oldMode == mode || ::fchmod(fd.get(), oldMode) == 0;
    const TDirectWrite result = restored && modeBack ? TDirectWrite::Failed : TDirectWrite::Damaged;
    errno = error;
    return result;
}

} // namespace runtime::posix
