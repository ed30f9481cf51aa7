#include "runtime/posix/TemporaryFile.h"

#include "runtime/TemporaryName.h"
#include "runtime/posix/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace runtime::posix {

namespace {

// Names on Linux are bytes, at most NAME_MAX of them.
constexpr TNameLimit kNameLimit{NAME_MAX, TNameLimit::TUnits::Bytes};

bool Refused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Copies the extended attributes of the file at `from` (its ACL among them)
// to `to`; false when one of them cannot be read or set.
bool CopyAttributes(int folder, const QByteArray &name, int to) {
    const TFd from(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!from.Valid())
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

} // namespace

void RemoveStaleTemporaries(int folder, const QByteArray &name) {
    TFd listFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd.Valid())
        return;
    DIR *dir = ::fdopendir(listFd.get());
    if (!dir)
        return;
    listFd.Release(); // closedir closes it
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView entryName(entry->d_name);
        if (!IsTemporaryNameOf(entryName, name, kNameLimit))
            continue;
        const TFd fd(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.Valid() || ::fstat(fd.get(), &st) != 0)
            continue;
        // Private (0600) marks one that is still being written.
        const TFoundFile found{entryName, S_ISREG(st.st_mode), st.st_uid == ::geteuid(),
                               (st.st_mode & 07777) == 0600, qint64(now - st.st_mtime)};
        if (IsLeftOverTemporary(found, name, kNameLimit) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

mode_t FinalMode(const TTarget &target, const TWriteRules &rules) {
    if (!target.exists)
        return mode_t(rules.newFileMode) & ~CurrentUmask() & 07777;
    const mode_t mode = target.file.st_mode & 07777;
    return rules.privateFile ? (mode & 07700) : mode;
}

TReplacement::~TReplacement() {
    Cancel();
}

void TReplacement::Cancel() {
    if (!name_.isEmpty()) {
        ::unlinkat(folder_, name_.constData(), 0);
        name_.clear();
    }
    fd_.Reset(); // an unnamed one is gone with it
}

TBegin TReplacement::Begin(const TTarget &target, const TWriteRules &rules) {
    folder_ = target.directory.get();
    if (TemporaryFilesRefused()) {
        errno = EACCES;
        return TBegin::NotPossible;
    }
    // Unnamed where the file system can make one...
    fd_.Reset(::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd_.Valid()) {
        if (Refused(errno))
            return TBegin::NotPossible;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return TBegin::Failed;
        // ...otherwise named and locked, so that no other write removes it.
        for (int attempt = 0; attempt < 100 && !fd_.Valid(); ++attempt) {
            const QByteArray candidate = NewTemporaryName(target.name, kNameLimit);
            fd_.Reset(::openat(folder_, candidate.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd_.Valid()) {
                name_ = candidate;
                ::flock(fd_.get(), LOCK_EX | LOCK_NB);
            } else if (Refused(errno)) {
                return TBegin::NotPossible;
            } else if (errno != EEXIST) {
                return TBegin::Failed;
            }
        }
        if (!fd_.Valid())
            return TBegin::Failed;
    }
    struct stat made {};
    if (::fstat(fd_.get(), &made) != 0)
        return TBegin::Failed;
    if (target.exists) {
        // The replacement keeps the owner and group of the file it replaces
        // (root writing a user's file) and what its attributes carry (an
        // ACL).
        const struct stat &old = target.file;
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(fd_.get(), old.st_uid, old.st_gid) != 0)
            return TBegin::NotPossible;
        if (!CopyAttributes(folder_, target.name, fd_.get()))
            return TBegin::NotPossible;
    }
    // The mode also sets an ACL's mask, so a private file's named users lose
    // their rights with the group's before a byte is written; any other file
    // stays 0600 while it is unfinished.
    mode_ = FinalMode(target, rules);
    if (rules.privateFile && ::fchmod(fd_.get(), mode_) != 0)
        return TBegin::Failed;
    return TBegin::Begun;
}

bool TReplacement::Write(QByteArrayView piece) {
    if (!WriteAll(fd_.get(), piece, written_))
        return false;
    written_ += off_t(piece.size());
    return true;
}

bool TReplacement::Commit(const TTarget &target) {
    if (SyncFile(fd_.get()) != 0)
        return false;
    if (name_.isEmpty()) {
        // An unnamed file gets its name now, locked as a named one is.
        ::flock(fd_.get(), LOCK_EX | LOCK_NB);
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_.get());
        for (int attempt = 0; attempt < 100 && name_.isEmpty(); ++attempt) {
            const QByteArray candidate = NewTemporaryName(target.name, kNameLimit);
            if (::linkat(AT_FDCWD, procPath, folder_, candidate.constData(), AT_SYMLINK_FOLLOW) ==
                0)
                name_ = candidate;
            else if (errno != EEXIST)
                return false;
        }
        if (name_.isEmpty())
            return false;
    }
    if (::fchmod(fd_.get(), mode_) != 0 ||
        ::renameat(folder_, name_.constData(), folder_, target.name.constData()) != 0)
        return false;
    name_.clear(); // it is the file now
    return SyncFolder(folder_);
}

} // namespace runtime::posix
