/*
 * Converts between UTF-8 paths and the wide, prefixed form passed to Windows, and maps Windows
 * error codes to errno values. A file's path is built in two steps: its folder is resolved to the
 * long form, then its name is added untouched. An empty result means failure and is passed on from
 * step to step.
 */
#include "runtime/windows/Path.h"

#include "runtime/windows/FilePath.h"

#include <cerrno>

namespace runtime::windows {

std::wstring Wide(const QByteArray &utf8) {
    return QString::fromUtf8(utf8).toStdWString();
}

QByteArray Utf8(const wchar_t *text, qsizetype length) {
    return (length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length))
        .toUtf8();
}

std::wstring LongPath(const QByteArray &path) {
    if (path.isEmpty())
        return {};
    std::wstring wide = Wide(path);
    for (wchar_t &c : wide)
        if (c == L'/')
            c = L'\\';
    // Tested after the slashes are turned, so "//?/C:/x" counts too; "." and ".." in such a path
    // stay as they are.
    if (wide.starts_with(LR"(\\?\)"))
        return wide;
    // GetFullPathNameW makes it absolute and takes "." and ".." out, as the
    // long form must have it done.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (size == 0)
            return {};
        // On success the size leaves out the terminating null; when the buffer is too small it
        // includes it, so an equal size means another round.
        if (size < full.size()) {
            full.resize(size);
            break;
        }
        full.resize(size);
    }
    if (full.starts_with(LR"(\\.\)"))
        return full; // a device
    // "\\server\share\a" loses its two backslashes and becomes "\\?\UNC\server\share\a".
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

std::wstring DirectoryPath(const TFilePath &file) {
    if (file.directory)
        return file.directory->Native().path;
    return LongPath(file.directoryPath.isEmpty() ? QByteArray(".") : file.directoryPath);
}

std::wstring LongPath(const TFilePath &file) {
    std::wstring folder = DirectoryPath(file);
    if (folder.empty() || file.name.isEmpty())
        return folder;
    // A drive's root, "\\?\C:\", already ends with one.
    if (!folder.ends_with(L'\\'))
        folder += L'\\';
    // Added after GetFullPathNameW has run, which would drop a trailing dot from the name.
    return folder + Wide(file.name);
}

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

void SetErrnoFromLastError() {
    // Call this right after the failure, since another system call may replace the last error.
    errno = ErrnoOf(::GetLastError());
}

} // namespace runtime::windows
