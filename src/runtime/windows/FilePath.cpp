#include "runtime/windows/FilePath.h"

#include "runtime/TemporaryName.h"
#include "runtime/windows/Path.h"
#include "runtime/windows/User.h"

#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace runtime {

TDirectory::TDirectory(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TDirectory::~TDirectory() = default;

std::shared_ptr<const TDirectory> TDirectory::Open(const QByteArray &nativePath) {
    std::wstring path = windows::LongPath(nativePath);
    if (path.empty())
        return nullptr;
    windows::THandle handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid())
        return nullptr;
    return std::shared_ptr<const TDirectory>(
        new TDirectory(std::make_unique<TNative>(TNative{std::move(handle), std::move(path)})));
}

namespace windows {

namespace {

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return ::IsWellKnownSid(sid, type) != FALSE;
}

bool IsReparsePoint(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether a reparse point (a symbolic link, a junction) at `path` may be
// followed: only one that the user or an administrator (the system's own
// links) made; one planted by another user is not.
bool MayFollow(const std::wstring &path) {
    // The link's own owner, not its target's.
    const THandle link(::CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link.Valid())
        return false;
    const TFileOwner owner(link.get());
    const PSID sid = owner.Sid();
    const PSID user = UserSid();
    return sid &&
           ((user && ::EqualSid(sid, user)) || IsWellKnown(sid, WinBuiltinAdministratorsSid) ||
            IsWellKnown(sid, WinLocalSystemSid));
}

// Where the root of a long path ends: past "\\?\C:\", "\\?\UNC\server\share\"
// or "\\?\Volume{…}\".
std::size_t RootEnd(const std::wstring &path) {
    std::size_t end = path.find(L'\\', 4);
    if (path.starts_with(LR"(\\?\UNC\)"))
        end = path.find(L'\\', path.find(L'\\', 8) + 1);
    return end == std::wstring::npos ? path.size() : end + 1;
}

// A long path with "." and ".." taken out, as the system would read it.
std::wstring Normalized(const std::wstring &path) {
    std::wstring plain = path;
    if (plain.starts_with(LR"(\\?\UNC\)"))
        plain = L"\\\\" + plain.substr(8);
    else if (plain.starts_with(LR"(\\?\)"))
        plain = plain.substr(4);
    return LongPath(Utf8(plain.c_str(), qsizetype(plain.size())));
}

// The reparse data of a symbolic link or a junction, as the file system
// keeps it.
struct TLinkData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
constexpr DWORD kSymlinkRelative = 1;

// What the link at `path` names, as a long path; none where it is no link
// to a path (a reparse point of another kind: a cloud file's placeholder,
// deduplicated data), which is then taken as what it stands for.
std::optional<std::wstring> LinkTarget(const std::wstring &path) {
    const THandle link(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
        nullptr));
    alignas(8) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD got = 0;
    if (!link.Valid() || !::DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer,
                                            sizeof buffer, &got, nullptr))
        return std::nullopt;
    TLinkData data{};
    std::memcpy(&data, buffer, sizeof data);
    const bool symlink = data.tag == IO_REPARSE_TAG_SYMLINK;
    if (!symlink && data.tag != IO_REPARSE_TAG_MOUNT_POINT)
        return std::nullopt;
    // A symbolic link's names follow its flags; a junction's, the header.
    DWORD flags = 0;
    std::size_t names = sizeof data;
    if (symlink) {
        std::memcpy(&flags, buffer + sizeof data, sizeof flags);
        names += sizeof flags;
    }
    if (names + data.substituteOffset + data.substituteLength > got)
        return std::nullopt;
    std::wstring target(data.substituteLength / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer + names + data.substituteOffset, data.substituteLength);
    if (symlink && (flags & kSymlinkRelative))
        return Normalized(path.substr(0, path.rfind(L'\\') + 1) + target);
    if (target.starts_with(LR"(\??\UNC\)"))
        return LR"(\\?\UNC\)" + target.substr(8);
    if (target.starts_with(LR"(\??\)"))
        return LR"(\\?\)" + target.substr(4);
    return std::nullopt;
}

// A long path with every link on the way from position `from` replaced by
// what it names, each only where it may be followed, and the links inside
// what it names in turn. `followedLast` tells whether the last name was a
// link. None where a link may not be followed (EACCES) or there are too
// many of them (ELOOP).
std::optional<std::wstring> FollowLinks(std::wstring path, std::size_t from, bool *followedLast) {
    for (int hops = 0; hops < 63; ++hops) {
        bool replaced = false;
        for (std::size_t start = std::max(from, RootEnd(path)); start < path.size() && !replaced;) {
            std::size_t end = path.find(L'\\', start);
            if (end == std::wstring::npos)
                end = path.size();
            const bool isLast = end == path.size();
            const std::wstring prefix = path.substr(0, end);
            start = end + 1;
            if (!IsReparsePoint(::GetFileAttributesW(prefix.c_str())))
                continue;
            // A reparse point of another kind is taken as what it stands for.
            const std::optional<std::wstring> target = LinkTarget(prefix);
            if (!target)
                continue;
            if (!MayFollow(prefix)) {
                errno = EACCES;
                return std::nullopt;
            }
            if (isLast && followedLast)
                *followedLast = true;
            path = *target + path.substr(end);
            from = 0; // what the link names is walked from its root
            replaced = true;
        }
        if (!replaced)
            return path;
    }
    errno = ELOOP;
    return std::nullopt;
}

} // namespace

std::optional<TTarget> Resolve(const TFilePath &filePath) {
    TTarget target;
    target.directory = DirectoryPath(filePath);
    target.path = LongPath(filePath);
    target.name = filePath.name;
    if (target.directory.empty() || filePath.name.isEmpty() || filePath.name.contains('/') ||
        filePath.name.contains('\\') || NameFault(filePath.name) != TNameFault::None) {
        errno = EINVAL;
        return std::nullopt;
    }
    // Every link on the way, in the folder part as at the name, and the
    // links inside what each names: a link at the name is written through,
    // in the folder of the file it names.
    if (!filePath.directory) {
        const std::optional<std::wstring> folder = FollowLinks(target.directory, 0, nullptr);
        if (!folder)
            return std::nullopt;
        target.directory = *folder;
        target.path = target.directory + (target.directory.ends_with(L'\\') ? L"" : L"\\") +
                      Wide(filePath.name);
    }
    // The folder's part is walked already (or held open).
    const std::optional<std::wstring> path =
        FollowLinks(target.path, target.path.rfind(L'\\') + 1, &target.throughLink);
    if (!path)
        return std::nullopt;
    if (target.throughLink) {
        const std::size_t slash = path->rfind(L'\\');
        target.directory = path->substr(0, slash);
        target.path = *path;
        target.name = Utf8(path->c_str() + slash + 1);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(target.path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND && !target.throughLink)
            return target;
        // A link to nothing is not written through.
        errno = target.throughLink ? EACCES : ErrnoOf(error);
        return std::nullopt;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        errno = EISDIR;
        return std::nullopt;
    }
    target.exists = true;
    target.attributes = data.dwFileAttributes;
    target.created = data.ftCreationTime;
    return target;
}

void ReadNamesAndStreams(TTarget &target) {
    const THandle file(::CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (file.Valid() && ::GetFileInformationByHandle(file.get(), &info))
        target.links = info.nNumberOfLinks;
    // A stream's entry: the offset of the next, then its name.
    alignas(8) unsigned char streams[64 * 1024];
    if (!file.Valid() ||
        !::GetFileInformationByHandleEx(file.get(), FileStreamInfo, streams, sizeof streams)) {
        // More than the room holds is more than its content; otherwise a
        // file system without streams.
        target.namedStreams = file.Valid() && ::GetLastError() == ERROR_MORE_DATA;
        return;
    }
    for (std::size_t at = 0;;) {
        const auto *stream = reinterpret_cast<const FILE_STREAM_INFO *>(streams + at);
        const std::wstring_view name(stream->StreamName,
                                     stream->StreamNameLength / sizeof(wchar_t));
        if (name != L"::$DATA")
            target.namedStreams = true;
        if (stream->NextEntryOffset == 0 || at + stream->NextEntryOffset >= sizeof streams)
            break;
        at += stream->NextEntryOffset;
    }
}

THandle OpenForReading(const TFilePath &filePath) {
    const std::optional<TTarget> target = Resolve(filePath);
    if (!target || !target->exists)
        return THandle();
    THandle file(::CreateFileW(target->path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid() && ::GetFileType(file.get()) != FILE_TYPE_DISK)
        return THandle();
    return file;
}

std::optional<QByteArray> ReadToEnd(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > std::numeric_limits<qsizetype>::max() / 2)
        return std::nullopt;
    QByteArray content;
    content.reserve(qsizetype(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr))
            return std::nullopt;
        if (read == 0)
            return content;
        content.append(buffer, read);
    }
}

} // namespace windows

std::optional<QByteArray> ReadRegularFile(const TFilePath &filePath) {
    const windows::THandle file = windows::OpenForReading(filePath);
    return file.Valid() ? windows::ReadToEnd(file.get()) : std::nullopt;
}

bool SomethingAt(const TFilePath &filePath) {
    const std::wstring path = windows::LongPath(filePath);
    return !filePath.name.isEmpty() && !path.empty() &&
           ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WritingRefused(const TFilePath &filePath) {
    if (filePath.name.isEmpty())
        return false;
    auto refused = [](DWORD error) {
        return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
    };
    // A file of ours made in the folder and gone when closed answers for
    // the folder.
    const std::wstring probe = windows::DirectoryPath(filePath) + L"\\" +
                               windows::Wide(NewTemporaryName(filePath.name, windows::kNameLimit));
    const windows::THandle made(
        ::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (made.Valid())
        return false;
    if (!refused(::GetLastError()))
        return false;
    const std::wstring path = windows::LongPath(filePath);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    windows::THandle file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file.Valid() && refused(::GetLastError());
}

} // namespace runtime
