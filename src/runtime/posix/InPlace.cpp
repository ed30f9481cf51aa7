#include "runtime/posix/InPlace.h"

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

// The file's old bytes, put back where a write in place fails part-way.
bool Restore(int fd, QByteArrayView old) {
    Step("restore");
    return WriteAll(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && SyncFile(fd) == 0;
}

// A write the kernel does not break for a signal: one within a page of
// the file. A kill ends a longer write only where it crosses into the next.
constexpr qsizetype kPage = 4096;

// `length` bytes of filler: whole line breaks, a piece of one first where
// the length is not a multiple of it.
void AppendFiller(QByteArray &to, const QByteArray &filler, qsizetype length) {
    to.append(filler.last(length % filler.size()));
    for (qsizetype n = length / filler.size(); n > 0; --n)
        to.append(filler);
}

// Where the line after position `at` of `text` ends (just after its line
// break), or the end of the text.
qsizetype LineEndAfter(QByteArrayView text, qsizetype at) {
    const void *lf = std::memchr(text.data() + at, '\n', std::size_t(text.size() - at));
    return lf == nullptr ? text.size() : static_cast<const char *>(lf) - text.data() + 1;
}

// Where a line of `old` starts, at `at` or after it (its end, or `at`,
// past its end).
qsizetype OldLineStart(QByteArrayView old, qsizetype at) {
    if (at == 0 || at >= old.size())
        return at;
    return old[at - 1] == '\n' ? at : LineEndAfter(old, at);
}

// Writes the new content over the old a few lines at a time, so that what
// the file holds after each write is the new content's first lines, empty
// lines (filler), then the old content's last lines, every line whole: each
// write ends just after a new line and, where the new lines reach into an
// old one, fills the rest of that old line. Each write lies within one page,
// so that a kill never ends one half-way, but for a line that itself
// crosses into the next page (of the new content or of the old), which is
// written by itself, as little as possible before the page ends.
bool WriteInWholeLines(int fd, QByteArrayView content, QByteArrayView old,
                       const QByteArray &filler) {
    qsizetype done = 0;   // the new content is in place before this
    qsizetype filled = 0; // filler up to here, then the old content
    QByteArray piece;
    piece.reserve(2 * kPage);
    const TWipeOnExit wipePiece(piece);
    // Where a piece of new lines up to `lineEnd` ends, with its filler.
    auto reach = [&](qsizetype lineEnd) {
        return lineEnd <= filled ? lineEnd : OldLineStart(old, lineEnd);
    };
    while (done < content.size()) {
        const qsizetype pageEnd = (done / kPage + 1) * kPage;
        qsizetype end = LineEndAfter(content, done);
        while (end < content.size() && reach(end) <= pageEnd) {
            const qsizetype next = LineEndAfter(content, end);
            if (reach(next) > pageEnd)
                break;
            end = next;
        }
        const qsizetype pieceEnd = reach(end);
        piece.clear();
        piece.append(content.data() + done, end - done);
        AppendFiller(piece, filler, pieceEnd - end);
        Step("piece");
        if (!WriteAll(fd, piece, off_t(done)))
            return false;
        done = end;
        filled = std::max(filled, pieceEnd);
    }
    return true;
}

// Holds back every signal that could end the process (SIGTERM, SIGINT,
// SIGHUP, ...) while it lives, so that none ends a write in place half-way:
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
    // A list of passwords is written a few whole lines at a time (see
    // WriteInWholeLines), then cut. Other content shorter than the old is
    // written padded to the old size in one write, so that the file reads
    // as the new content before it is cut.
    const bool byLines = rules.privateFile;
    const QByteArray filler = rules.filler.isEmpty() ? QByteArray("\n") : rules.filler;
    QByteArray padded;
    const TWipeOnExit wipePadded(padded);
    QByteArrayView written = content;
    if (newSize < oldSize && !byLines) {
        padded.reserve(oldSize);
        padded.append(content);
        AppendFiller(padded, filler, oldSize - newSize);
        written = padded;
    }
    // Written, synced, cut and synced again; the old bytes go back where
    // any of it fails.
    const TSignalsHeldBack heldBack;
    const bool done = [&] {
        Step("write");
        if (byLines ? !WriteInWholeLines(fd.get(), written, *old, filler)
                    : !WriteAll(fd.get(), written))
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
