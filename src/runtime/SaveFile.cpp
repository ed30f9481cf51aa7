#include "runtime/SaveFile.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace runtime {

namespace {

TSyncFunction syncFile = &::fsync;

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Temporary files are named ".NAME.sortena-XXXXXX" beside the file NAME.
constexpr QByteArrayView kTemporaryMark(".sortena-");
QByteArray TemporaryPrefix(const QByteArray &name) {
    return QByteArray(1, '.').append(name).append(kTemporaryMark);
}
constexpr int kTemporarySuffix = 6;
// A temporary file younger than this may still be in the making.
constexpr std::time_t kStaleSeconds = 10;

// Whether a name in a folder is one of the program's temporary files.
bool IsTemporary(const char *entry) {
    const QByteArrayView text(entry);
    const qsizetype mark = text.size() - kTemporarySuffix - kTemporaryMark.size();
    if (!text.startsWith('.') || mark < 1 ||
        text.sliced(mark, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (const char c : text.last(kTemporarySuffix))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

QByteArray NewTemporaryName(const QByteArray &name) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kTemporarySuffix] = {};
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        for (unsigned char &r : random)
            r = static_cast<unsigned char>(std::rand());
    }
    QByteArray result = TemporaryPrefix(name);
    for (const unsigned char r : random)
        result.append(kChars[r % (sizeof kChars - 1)]);
    return result;
}

// Removes the temporary files that killed writes left in the folder: regular
// files of the program's naming, owned by this user, older than a few
// seconds and locked by no running write.
void RemoveStaleTemporaries(int folder) {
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
        if (!IsTemporary(entry->d_name))
            continue;
        const TFd fd(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || now - st.st_mtime < kStaleSeconds)
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool WriteAll(int fd, QByteArrayView content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::pwrite(fd, content.data() + written,
                                   std::size_t(content.size() - written), off_t(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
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
    temp.fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temp.fd >= 0)
        return TCreate::Created;
    if (errno == EACCES || errno == EPERM)
        return TCreate::NotAllowed;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return TCreate::Failed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = NewTemporaryName(name);
        temp.fd = ::openat(folder, candidate.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (temp.fd >= 0) {
            temp.name = candidate;
            ::flock(temp.fd, LOCK_EX | LOCK_NB);
            return TCreate::Created;
        }
        if (errno == EACCES || errno == EPERM)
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

enum class TReplace { Done, Failed, NotPossible };

TReplace ReplaceAtomically(int folder, const QByteArray &name, QByteArrayView content,
                           const struct stat *old, mode_t newFileMode) {
    TTemporary temp;
    switch (CreateTemporary(temp, folder, name)) {
    case TCreate::Created:
        break;
    case TCreate::NotAllowed:
        return TReplace::NotPossible;
    case TCreate::Failed:
        return TReplace::Failed;
    }
    struct stat made {};
    if (::fstat(temp.fd, &made) != 0)
        return TReplace::Failed;
    // The replacement keeps the owner and group of the file it replaces
    // (root storing a user's file); where it cannot, the file is written in
    // place instead.
    if (old && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        ::fchown(temp.fd, old->st_uid, old->st_gid) != 0)
        return TReplace::NotPossible;
    if (!WriteAll(temp.fd, content) || syncFile(temp.fd) != 0)
        return TReplace::Failed;
    const mode_t mode = old ? (old->st_mode & 07777) : (newFileMode & ~CurrentUmask() & 07777);
    if (::fchmod(temp.fd, mode) != 0)
        return TReplace::Failed;
    if (!NameTemporary(temp, name))
        return TReplace::Failed;
    if (::renameat(folder, temp.name.constData(), folder, name.constData()) != 0)
        return TReplace::Failed;
    temp.name.clear(); // it is the file now
    return SyncFolder(folder) ? TReplace::Done : TReplace::Failed;
}

bool WriteInPlace(int folder, const QByteArray &name, QByteArrayView content) {
    const TFd fd(::openat(folder, name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The new text first, then the old text's tail cut off.
    return WriteAll(fd.get(), content) && ::ftruncate(fd.get(), off_t(content.size())) == 0 &&
           syncFile(fd.get()) == 0;
}

// The folder's descriptor for a place: the one held open, or one opened now
// (kept in `opened`).
int FolderOf(const TFilePlace &place, std::unique_ptr<TFd> &opened) {
    if (place.folder)
        return place.folder->Descriptor();
    const QByteArray path = place.folderPath.isEmpty() ? QByteArray(".") : place.folderPath;
    opened = std::make_unique<TFd>(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened->get() < 0)
        opened = std::make_unique<TFd>(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return opened->get();
}

bool UsableName(const QByteArray &name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

bool Write(const TFilePlace &place, QByteArrayView content, mode_t newFileMode, int depth);

// A link is followed to the file it names, which is the one replaced.
bool WriteThroughLink(int folder, const TFilePlace &place, QByteArrayView content,
                      mode_t newFileMode, int depth) {
    char linkPath[64];
    std::snprintf(linkPath, sizeof linkPath, "/proc/self/fd/%d/", folder);
    const QByteArray path = linkPath + place.name;
    char *target = ::realpath(path.constData(), nullptr);
    if (!target)
        return false;
    const TFilePlace resolved = TFilePlace::FromNativePath(QByteArray(target));
    std::free(target);
    return depth < 8 && Write(resolved, content, newFileMode, depth + 1);
}

bool Write(const TFilePlace &place, QByteArrayView content, mode_t newFileMode, int depth) {
    if (!UsableName(place.name))
        return false;
    std::unique_ptr<TFd> opened;
    const int folder = FolderOf(place, opened);
    if (folder < 0)
        return false;
    const char *name = place.name.constData();

    struct stat st {};
    bool exists = false;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return WriteThroughLink(folder, place, content, newFileMode, depth);
        if (!S_ISREG(st.st_mode) || ::faccessat(folder, name, W_OK, AT_EACCESS) != 0)
            return false;
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    RemoveStaleTemporaries(folder);
    switch (ReplaceAtomically(folder, place.name, content, exists ? &st : nullptr, newFileMode)) {
    case TReplace::Done:
        return true;
    case TReplace::Failed:
        return false;
    case TReplace::NotPossible:
        return exists && WriteInPlace(folder, place.name, content);
    }
    return false;
}

} // namespace

std::shared_ptr<const TFolder> TFolder::Open(const QByteArray &nativePath) {
    int fd = ::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(nativePath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
    if (!UsableName(place.name))
        return std::nullopt;
    std::unique_ptr<TFd> opened;
    const int folder = FolderOf(place, opened);
    if (folder < 0)
        return std::nullopt;
    // Not blocking on a pipe; anything but a regular file is no file here.
    const TFd fd(::openat(folder, place.name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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

bool WriteFileContent(const TFilePlace &place, QByteArrayView content, mode_t newFileMode) {
    return Write(place, content, newFileMode, 0);
}

bool SaveFileAtomically(const QString &path, QByteArrayView content, mode_t newFileMode) {
    return WriteFileContent(TFilePlace::FromPath(path), content, newFileMode);
}

void SetSyncForTesting(TSyncFunction sync) {
    syncFile = sync ? sync : &::fsync;
}

} // namespace runtime
