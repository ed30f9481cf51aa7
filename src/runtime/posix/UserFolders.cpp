#include "runtime/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace runtime {

namespace {

// The variable's value where it is an absolute path; the XDG rules take a
// relative one as unset.
std::optional<QByteArray> AbsoluteFromEnvironment(const char *variable) {
    const QByteArray value = qgetenv(variable);
    if (value.startsWith('/'))
        return value;
    return std::nullopt;
}

// The user's home as the user database has it.
std::optional<QByteArray> HomeOfUser() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1U << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    return QByteArray(found->pw_dir);
}

bool IsFolder(const QByteArray &path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<QByteArray> UserSettingsFolder(const QByteArray &program) {
    if (const std::optional<QByteArray> config = AbsoluteFromEnvironment("XDG_CONFIG_HOME"))
        return *config + '/' + program;
    std::optional<QByteArray> home = AbsoluteFromEnvironment("HOME");
    if (!home)
        home = HomeOfUser();
    if (!home)
        return std::nullopt;
    return (home->endsWith('/') ? *home : *home + '/') + ".config/" + program;
}

bool MakeFolders(const QByteArray &nativePath) {
    if (nativePath.isEmpty())
        return false;
    if (IsFolder(nativePath))
        return true;
    // Each folder from the top down; one that is there already (a link to a
    // folder among them) is gone through as it is.
    for (qsizetype slash = nativePath.indexOf('/', 1);;
         slash = nativePath.indexOf('/', slash + 1)) {
        const QByteArray folder = slash < 0 ? nativePath : nativePath.first(slash);
        if (!folder.endsWith('/') && ::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return IsFolder(nativePath);
}

bool InstalledBySystemInstaller(const QByteArray &) {
    return false;
}

} // namespace runtime
