#include "runtime/SaveFile.h"

#include "runtime/Wipe.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace runtime {

namespace {

TSyncFunction syncFile = &::fsync;
TStepFunction inPlaceStep = nullptr;

void Step(const char *name) {
    if (inPlaceStep)
        inPlaceStep(name);
}

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    TFd(TFd &&other) noexcept : fd_(other.Release()) {}
    TFd &operator=(TFd &&other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

// Temporary files are named ".sortena-unsaved-HHHHHHHHHHHHHHHH.NAME" beside
// the file NAME (the name cut where the whole would be too long): sixteen
// random hexadecimal digits after a mark no user would choose.
constexpr QByteArrayView kTemporaryMark(".sortena-unsaved-");
constexpr qsizetype kTemporaryDigits = 16;
constexpr qsizetype kLongestName = NAME_MAX;
// A temporary file younger than this may still be in the making.
constexpr std::time_t kStaleSeconds = 10;

QByteArray TemporaryNameOf(const QByteArray &name, QByteArrayView digits) {
    QByteArray result = kTemporaryMark.toByteArray();
    result.append(digits).append('.');
    return result.append(name.first(std::min(name.size(), kLongestName - result.size())));
}

// Whether a name in a folder is one of the program's temporary files for
// the file `name`.
bool IsTemporaryOf(QByteArrayView entry, const QByteArray &name) {
    if (!entry.startsWith(kTemporaryMark) ||
        entry.size() < kTemporaryMark.size() + kTemporaryDigits + 1)
        return false;
    const QByteArrayView digits = entry.sliced(kTemporaryMark.size(), kTemporaryDigits);
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return entry == QByteArrayView(TemporaryNameOf(name, digits));
}

QByteArray NewTemporaryName(const QByteArray &name) {
    unsigned char random[kTemporaryDigits / 2] = {};
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        for (unsigned char &r : random)
            r = static_cast<unsigned char>(std::rand());
    }
    const QByteArray digits =
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
    return TemporaryNameOf(name, digits);
}

// Removes the temporary files of `name` that killed writes left in the
// folder: regular files of exactly the program's naming, the user's, mode
// 0600, older than a few seconds and locked by no running write.
void RemoveStaleTemporaries(int folder, const QByteArray &name) {
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTemporaryOf(QByteArrayView(entry->d_name), name))
            continue;
        const TFd fd(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0600 ||
            now - st.st_mtime < kStaleSeconds)
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool WriteAll(int fd, QByteArrayView content, off_t at = 0) {
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::pwrite(fd, content.data() + written,
                                   std::size_t(content.size() - written), at + off_t(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

std::optional<QByteArray> ReadAll(int fd, off_t size) {
    QByteArray content(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n =
            ::pread(fd, content.data() + done, std::size_t(content.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt; // shorter than it said, or unreadable
        done += n;
    }
    return content;
}

mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(std::strtoul(line.sliced(6).trimmed().constData(), nullptr, 8));
    }
    return 022;
}

bool SyncFolder(int folder) {
    const TFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && syncFile(fd.get()) == 0;
}

bool UsableName(const QByteArray &name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

// A folder that other users may write and in which the sticky bit keeps
// them from each other's files: /tmp, a shared exchange folder.
bool IsSharedFolder(const struct stat &folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

// The kernel's rule for following a link (fs.protected_symlinks).
bool MayFollow(const struct stat &link, const struct stat &folder) {
    if (!IsSharedFolder(folder) || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where a place's file really is: its folder (held open) and its name
// there, after the links at the name that may be followed. `exists` tells
// whether a regular file is there (`file` its status), `throughLink`
// whether a link led there.
struct TTarget {
    TFd folder;
    QByteArray name;
    struct stat folderStatus {};
    struct stat file {};
    bool exists = false;
    bool throughLink = false;
};

// A folder opened for reading where the user may list it, otherwise only
// as a place to look up names in; -1 where it cannot be opened.
int OpenDirectory(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The folder's descriptor for a place: the one held open, or one opened now.
TFd OpenFolder(const TFilePlace &place) {
    if (place.folder)
        return TFd(::fcntl(place.folder->Descriptor(), F_DUPFD_CLOEXEC, 0));
    return TFd(OpenDirectory(place.folderPath.isEmpty() ? "." : place.folderPath.constData()));
}

// Follows the links at the place's name, each only where the kernel's rule
// allows it, up to the file (or the name where none is yet). None when a
// link may not be followed, names nothing, or something other than a
// regular file is there.
std::optional<TTarget> Resolve(const TFilePlace &place) {
    if (!UsableName(place.name))
        return std::nullopt;
    TTarget target;
    target.folder = OpenFolder(place);
    target.name = place.name;
    if (target.folder.get() < 0)
        return std::nullopt;
    for (int links = 0;; ++links) {
        if (::fstat(target.folder.get(), &target.folderStatus) != 0)
            return std::nullopt;
        struct stat st {};
        if (::fstatat(target.folder.get(), target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) !=
            0) {
            // No file yet; a link that names nothing is not followed.
            if (errno != ENOENT || links > 0)
                return std::nullopt;
            return target;
        }
        if (S_ISREG(st.st_mode)) {
            target.file = st;
            target.exists = true;
            return target;
        }
        if (!S_ISLNK(st.st_mode) || links >= 40 || !MayFollow(st, target.folderStatus))
            return std::nullopt;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlinkat(target.folder.get(), target.name.constData(), link.data(),
                                          std::size_t(link.size()));
        if (size <= 0 || size >= link.size())
            return std::nullopt;
        link.truncate(size);
        // The link's folders are opened by the kernel, from the folder
        // the link lies in; its last name is the next one to look at.
        const TFilePlace next = TFilePlace::FromNativePath(link);
        if (!UsableName(next.name))
            return std::nullopt;
        TFd nextFolder(::openat(target.folder.get(), next.folderPath.constData(),
                                O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (nextFolder.get() < 0)
            return std::nullopt;
        target.folder = std::move(nextFolder);
        target.name = next.name;
        target.throughLink = true;
    }
}

// A temporary file beside the target: unnamed where the file system can
// make one, otherwise named and locked (so that no other write removes it).
struct TTemporary {
    int folder = -1;
    int fd = -1;
    QByteArray name; // empty while it has none

    ~TTemporary() {
        if (!name.isEmpty())
            ::unlinkat(folder, name.constData(), 0);
        if (fd >= 0)
            ::close(fd);
    }
};

enum class TCreate { Created, NotAllowed, Failed };

TCreate CreateTemporary(TTemporary &temp, int folder, const QByteArray &name) {
    temp.folder = folder;
    temp.fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (temp.fd >= 0)
        return TCreate::Created;
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        return TCreate::NotAllowed;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return TCreate::Failed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = NewTemporaryName(name);
        temp.fd = ::openat(folder, candidate.constData(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (temp.fd >= 0) {
            temp.name = candidate;
            ::flock(temp.fd, LOCK_EX | LOCK_NB);
            return TCreate::Created;
        }
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return TCreate::NotAllowed;
        if (errno != EEXIST)
            return TCreate::Failed;
    }
    return TCreate::Failed;
}

// Gives an unnamed temporary file a name in its folder.
bool NameTemporary(TTemporary &temp, const QByteArray &name) {
    if (!temp.name.isEmpty())
        return true;
    ::flock(temp.fd, LOCK_EX | LOCK_NB);
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", temp.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = NewTemporaryName(name);
        if (::linkat(AT_FDCWD, procPath, temp.folder, candidate.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            temp.name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Copies the extended attributes of the file at `from` (its ACL among them)
// to `to`; false when one of them cannot be read or set.
bool CopyAttributes(int folder, const QByteArray &name, int to) {
    const TFd from(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (from.get() < 0)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", from.get());
    const ssize_t listSize = ::listxattr(path, nullptr, 0);
    if (listSize < 0)
        return errno == ENOTSUP; // a file system without attributes has none to keep
    std::vector<char> names(std::size_t(listSize) + 1, '\0');
    const ssize_t listed = ::listxattr(path, names.data(), names.size());
    if (listed < 0)
        return false;
    for (const char *attribute = names.data(); attribute < names.data() + listed;
         attribute += std::strlen(attribute) + 1) {
        const ssize_t valueSize = ::getxattr(path, attribute, nullptr, 0);
        if (valueSize < 0)
            return false;
        std::vector<char> value(std::size_t(valueSize) + 1);
        const ssize_t read = ::getxattr(path, attribute, value.data(), value.size());
        if (read < 0 || ::fsetxattr(to, attribute, value.data(), std::size_t(read), 0) != 0)
            return false;
    }
    return true;
}

// The mode a written file ends with.
mode_t FinalMode(const TTarget &target, const TWriteRules &rules) {
    if (!target.exists)
        return rules.newFileMode & ~CurrentUmask() & 07777;
    const mode_t mode = target.file.st_mode & 07777;
    return rules.privateFile ? (mode & 07700) : mode;
}

enum class TBegin { Begun, Failed, NotPossible };

// A replacement under way: the temporary file that becomes the target.
struct TReplacement {
    TTemporary temp;
    mode_t mode = 0600;
    off_t written = 0;

    // Makes the temporary file, with the target's owner, group and
    // attributes; NotPossible where the folder admits none or they cannot
    // be kept (then the file is written in place instead).
    TBegin Begin(const TTarget &target, const TWriteRules &rules) {
        const int folder = target.folder.get();
        switch (CreateTemporary(temp, folder, target.name)) {
        case TCreate::Created:
            break;
        case TCreate::NotAllowed:
            return TBegin::NotPossible;
        case TCreate::Failed:
            return TBegin::Failed;
        }
        struct stat made {};
        if (::fstat(temp.fd, &made) != 0)
            return TBegin::Failed;
        if (target.exists) {
            // The replacement keeps the owner and group of the file it
            // replaces (root storing a user's file) and what its attributes
            // carry (an ACL).
            const struct stat &old = target.file;
            if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                ::fchown(temp.fd, old.st_uid, old.st_gid) != 0)
                return TBegin::NotPossible;
            if (!CopyAttributes(folder, target.name, temp.fd))
                return TBegin::NotPossible;
        }
        // The mode also sets an ACL's mask, so a private file's named users
        // lose their rights with the group's before a byte is written; any
        // other file stays 0600 while it is unfinished.
        mode = FinalMode(target, rules);
        if (rules.privateFile && ::fchmod(temp.fd, mode) != 0)
            return TBegin::Failed;
        return TBegin::Begun;
    }

    bool Write(QByteArrayView piece) {
        if (!WriteAll(temp.fd, piece, written))
            return false;
        written += off_t(piece.size());
        return true;
    }

    // Synced, named and renamed over the target, the folder synced.
    bool Finish(const TTarget &target) {
        const int folder = target.folder.get();
        if (syncFile(temp.fd) != 0 || !NameTemporary(temp, target.name) ||
            ::fchmod(temp.fd, mode) != 0 ||
            ::renameat(folder, temp.name.constData(), folder, target.name.constData()) != 0)
            return false;
        temp.name.clear(); // it is the file now
        return SyncFolder(folder);
    }
};

// The file's old bytes, put back where a write in place fails part-way.
bool Restore(int fd, QByteArrayView old) {
    Step("restore");
    return WriteAll(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && syncFile(fd) == 0;
}

// Writes an existing file in place, so that every failure leaves it as it
// was and a kill at any step leaves it reading as the old or the new
// content.
bool WriteInPlace(const TTarget &target, QByteArrayView content, const TWriteRules &rules) {
    Step("open");
    const TFd fd(::openat(target.folder.get(), target.name.constData(),
                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_dev != target.file.st_dev || st.st_ino != target.file.st_ino)
        return false;
    // Passwords never lie in a file others may read, not for a moment.
    const mode_t mode = FinalMode(target, rules);
    if ((st.st_mode & 07777) != mode) {
        Step("fchmod");
        if (::fchmod(fd.get(), mode) != 0)
            return false;
    }
    Step("read");
    std::optional<QByteArray> old = ReadAll(fd.get(), st.st_size);
    if (!old)
        return false;
    const TWipeOnExit wipeOld(*old);
    const qsizetype oldSize = old->size();
    const qsizetype newSize = content.size();
    // Room first: a full disk or a file size limit fails before a byte of
    // the old file is touched.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(newSize) > limit.rlim_cur)
        return false;
    if (newSize > oldSize) {
        Step("fallocate");
        if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(newSize)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    // A shorter content is written padded to the old size, so that the
    // file reads as the new content before it is cut.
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
        if (syncFile(fd.get()) != 0)
            return false;
        if (newSize < oldSize) {
            Step("truncate");
            if (::ftruncate(fd.get(), off_t(newSize)) != 0)
                return false;
            Step("sync");
            if (syncFile(fd.get()) != 0)
                return false;
        }
        return true;
    }();
    if (!done)
        Restore(fd.get(), *old);
    return done;
}

} // namespace

std::shared_ptr<const TFolder> TFolder::Open(const QByteArray &nativePath) {
    const int fd = OpenDirectory(nativePath.constData());
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const TFolder>(new TFolder(fd));
}

TFolder::~TFolder() {
    ::close(fd_);
}

TFilePlace TFilePlace::FromNativePath(const QByteArray &path) {
    TFilePlace place;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        place.folderPath = ".";
        place.name = path;
    } else {
        place.folderPath = slash == 0 ? QByteArray("/") : path.first(slash);
        place.name = path.sliced(slash + 1);
    }
    return place;
}

TFilePlace TFilePlace::FromPath(const QString &path) {
    return FromNativePath(QFile::encodeName(path));
}

std::optional<QByteArray> ReadRegularFile(const TFilePlace &place) {
    const std::optional<TTarget> target = Resolve(place);
    if (!target || !target->exists)
        return std::nullopt;
    // Not blocking on a pipe put there since; anything but a regular file
    // is no file here.
    const TFd fd(::openat(target->folder.get(), target->name.constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QByteArray content;
    content.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return content;
        content.append(buffer, qsizetype(n));
    }
}

// Appends a piece of a file's content without leaving a copy of the bytes
// so far in freed memory: where the room runs out they move to a buffer
// twice the size, and the old one is wiped.
void AppendWithoutCopies(QByteArray &content, QByteArrayView piece) {
    if (content.size() + piece.size() > content.capacity()) {
        QByteArray larger;
        larger.reserve(std::max(2 * content.capacity(), content.size() + piece.size()));
        larger.append(content);
        Wipe(content.data(), std::size_t(content.capacity()));
        content.swap(larger);
    }
    content.append(piece);
}

struct TFileWriter::TState {
    enum class TMode { Failed, Replace, InPlace } mode = TMode::Failed;
    std::optional<TTarget> target;
    TWriteRules rules;
    TReplacement replacement;
    QByteArray content; // written in place: all of it first
};

TFileWriter::TFileWriter(const TFilePlace &place, const TWriteRules &rules)
    : d_(std::make_unique<TState>()) {
    using TMode = TState::TMode;
    d_->rules = rules;
    d_->target = Resolve(place);
    const std::optional<TTarget> &target = d_->target;
    if (!target)
        return;
    const int folder = target->folder.get();
    if (target->exists && ::faccessat(folder, target->name.constData(), W_OK, AT_EACCESS) != 0)
        return;
    // In a shared folder, another user's file is not written, neither
    // replaced nor in place (the kernel's fs.protected_regular).
    if (target->exists && IsSharedFolder(target->folderStatus) &&
        target->file.st_uid != ::geteuid() && target->file.st_uid != target->folderStatus.st_uid)
        return;
    if (!target->throughLink)
        RemoveStaleTemporaries(folder, target->name);
    // A file with other names is written in place, so that they all keep
    // naming it.
    if (target->exists && target->file.st_nlink > 1) {
        d_->mode = TMode::InPlace;
        return;
    }
    switch (d_->replacement.Begin(*target, rules)) {
    case TBegin::Begun:
        d_->mode = TMode::Replace;
        break;
    case TBegin::Failed:
        break;
    case TBegin::NotPossible:
        if (target->exists)
            d_->mode = TMode::InPlace;
        break;
    }
}

TFileWriter::~TFileWriter() {
    Wipe(d_->content.data(), std::size_t(d_->content.capacity()));
}

bool TFileWriter::Write(QByteArrayView piece) {
    using TMode = TState::TMode;
    switch (d_->mode) {
    case TMode::Replace:
        if (!d_->replacement.Write(piece))
            d_->mode = TMode::Failed;
        break;
    case TMode::InPlace:
        AppendWithoutCopies(d_->content, piece);
        break;
    case TMode::Failed:
        break;
    }
    return d_->mode != TMode::Failed;
}

bool TFileWriter::Commit(QByteArrayView last) {
    using TMode = TState::TMode;
    bool done = false;
    switch (d_->mode) {
    case TMode::Replace:
        done = d_->replacement.Write(last) && d_->replacement.Finish(*d_->target);
        break;
    case TMode::InPlace:
        // A content given whole is written from where it lies.
        if (d_->content.isEmpty()) {
            done = WriteInPlace(*d_->target, last, d_->rules);
        } else {
            AppendWithoutCopies(d_->content, last);
            done = WriteInPlace(*d_->target, d_->content, d_->rules);
        }
        break;
    case TMode::Failed:
        break;
    }
    d_->mode = TMode::Failed; // once
    return done;
}

bool WriteFileContent(const TFilePlace &place, QByteArrayView content, const TWriteRules &rules) {
    return TFileWriter(place, rules).Commit(content);
}

bool SaveFileAtomically(const QString &path, QByteArrayView content, const TWriteRules &rules) {
    return WriteFileContent(TFilePlace::FromPath(path), content, rules);
}

void SetSyncForTesting(TSyncFunction sync) {
    syncFile = sync ? sync : &::fsync;
}

void SetInPlaceStepForTesting(TStepFunction step) {
    inPlaceStep = step;
}

} // namespace runtime
