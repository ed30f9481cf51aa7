#include "runtime/posix/FilePath.h"

#include <QList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace runtime {

TDirectory::TDirectory(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TDirectory::~TDirectory() = default;

std::shared_ptr<const TDirectory> TDirectory::Open(const QByteArray &nativePath) {
    posix::TFd fd = posix::OpenDirectory(nativePath.constData());
    if (!fd.Valid())
        return nullptr;
    return std::shared_ptr<const TDirectory>(
        new TDirectory(std::make_unique<TNative>(TNative{std::move(fd)})));
}

namespace posix {

namespace {

// As many links as the kernel follows on one path.
constexpr int kMaxLinks = 40;

// What the link at `name` in `folder` (or the link `folder` is, for an
// empty name) names.
std::optional<QByteArray> ReadLink(int folder, const QByteArray &name) {
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t size =
        ::readlinkat(folder, name.constData(), link.data(), std::size_t(link.size()));
    if (size <= 0 || size >= link.size()) {
        errno = size < 0 ? errno : ENAMETOOLONG;
        return std::nullopt;
    }
    link.truncate(size);
    return link;
}

bool UsableName(const QByteArray &name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

// The kernel's rule for following a link (fs.protected_symlinks).
bool MayFollow(const struct stat &link, const struct stat &folder) {
    if (!IsSharedFolder(folder) || (folder.st_mode & S_IWOTH) == 0)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

} // namespace

bool IsSharedFolder(const struct stat &folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

TFd WalkToDirectory(int start, const QByteArray &path) {
    // The names still to walk, the next one last.
    std::vector<QByteArray> names;
    auto push = [&names](const QByteArray &part) {
        const QList<QByteArray> parts = part.split('/');
        names.insert(names.end(), parts.rbegin(), parts.rend());
    };
    auto root = [] { return TFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); };
    TFd folder =
        path.startsWith('/') ? root() : TFd(::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    push(path);
    int links = 0;
    while (folder.Valid() && !names.empty()) {
        const QByteArray name = std::move(names.back());
        names.pop_back();
        if (name.isEmpty() || name == ".")
            continue;
        // A folder (or "..", never a link) is entered as it is.
        TFd next(::openat(folder.get(), name.constData(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Valid()) {
            folder = std::move(next);
            continue;
        }
        if (errno != ENOTDIR && errno != ELOOP)
            return TFd();
        // A link: followed only by the rule, its own path walked the same way
        // from the folder it lies in (or from the root).
        const TFd link(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat linkStatus {};
        struct stat directoryStatus {};
        if (!link.Valid() || ::fstat(link.get(), &linkStatus) != 0 ||
            ::fstat(folder.get(), &directoryStatus) != 0)
            return TFd();
        if (!S_ISLNK(linkStatus.st_mode)) {
            errno = ENOTDIR;
            return TFd();
        }
        if (++links > kMaxLinks || !MayFollow(linkStatus, directoryStatus)) {
            errno = links > kMaxLinks ? ELOOP : EACCES;
            return TFd();
        }
        const std::optional<QByteArray> target = ReadLink(link.get(), "");
        if (!target)
            return TFd();
        if (target->startsWith('/'))
            folder = root();
        push(*target);
    }
    if (!folder.Valid())
        return folder;
    // For reading where the user may list it, otherwise only to look up
    // names in.
    TFd readable(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return readable.Valid() ? std::move(readable) : std::move(folder);
}

TFd OpenDirectory(const char *path) {
    return WalkToDirectory(AT_FDCWD, QByteArray(path));
}

TFd OpenDirectory(const TFilePath &file) {
    if (file.directory)
        return TFd(::fcntl(file.directory->Native().fd.get(), F_DUPFD_CLOEXEC, 0));
    return OpenDirectory(file.directoryPath.isEmpty() ? "." : file.directoryPath.constData());
}

std::optional<TTarget> Resolve(const TFilePath &file) {
    if (!UsableName(file.name)) {
        errno = file.name.isEmpty() && file.directoryPath == "." ? ENOENT : EISDIR;
        return std::nullopt;
    }
    TTarget target;
    target.directory = OpenDirectory(file);
    target.name = file.name;
    if (!target.directory.Valid())
        return std::nullopt;
    for (int links = 0;; ++links) {
        if (::fstat(target.directory.get(), &target.directoryStatus) != 0)
            return std::nullopt;
        struct stat st {};
        if (::fstatat(target.directory.get(), target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) !=
            0) {
            // No file yet; a link that names nothing is not followed.
            if (errno != ENOENT || links > 0)
                return std::nullopt;
            errno = 0;
            return target;
        }
        if (S_ISREG(st.st_mode)) {
            target.file = st;
            target.exists = true;
            return target;
        }
        // What a refusal tells: a folder, something else that is no file, a
        // chain of links too long, a link the kernel's rule would not follow.
        if (!S_ISLNK(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
            return std::nullopt;
        }
        if (links >= kMaxLinks || !MayFollow(st, target.directoryStatus)) {
            errno = links >= kMaxLinks ? ELOOP : EACCES;
            return std::nullopt;
        }
        const std::optional<QByteArray> link = ReadLink(target.directory.get(), target.name);
        if (!link)
            return std::nullopt;
        // The link's folders are walked as any path, from the folder the
        // link lies in; its last name is the next one to look at.
        const TFilePath next = TFilePath::FromNativePath(*link);
        if (!UsableName(next.name)) {
            errno = EISDIR;
            return std::nullopt;
        }
        TFd nextDirectory = WalkToDirectory(target.directory.get(), next.directoryPath);
        if (!nextDirectory.Valid())
            return std::nullopt;
        target.directory = std::move(nextDirectory);
        target.name = next.name;
        target.throughLink = true;
    }
}

TFd OpenForReading(const TFilePath &file) {
    const std::optional<TTarget> target = Resolve(file);
    if (!target || !target->exists)
        return TFd();
    // Not blocking on a pipe put there since; anything but a regular file
    // is no file here.
    TFd fd(::openat(target->directory.get(), target->name.constData(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return TFd();
    return fd;
}

std::optional<QByteArray> ReadToEnd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    QByteArray content;
    content.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return content;
        content.append(buffer, qsizetype(n));
    }
}

} // namespace posix

bool SomethingAt(const TFilePath &file) {
    const posix::TFd folder = posix::OpenDirectory(file);
    struct stat st {};
    return folder.Valid() && !file.name.isEmpty() &&
           ::fstatat(folder.get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool WritingRefused(const TFilePath &file) {
    const posix::TFd folder = posix::OpenDirectory(file);
    if (!folder.Valid() || file.name.isEmpty())
        return false;
    auto refused = [](int result) {
        return result != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
    };
    if (!refused(::faccessat(folder.get(), ".", W_OK, AT_EACCESS)))
        return false;
    struct stat st {};
    if (::fstatat(folder.get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return refused(::faccessat(folder.get(), file.name.constData(), W_OK, AT_EACCESS));
}

std::optional<QByteArray> ReadRegularFile(const TFilePath &file) {
    const posix::TFd fd = posix::OpenForReading(file);
    return fd.Valid() ? posix::ReadToEnd(fd.get()) : std::nullopt;
}

} // namespace runtime
