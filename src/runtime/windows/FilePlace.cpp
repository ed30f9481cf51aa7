/*
 * Turns a place (a folder and a name) into a long Windows path, finds out what is there, and reads
 * it or tests whether it can be written. Resolve is the centre: it checks the links on the way by
 * their owner, then classifies what stands at the name, leaving the reason in errno when it gives
 * none. Reading runs from ReadRegularFile through OpenForReading to Resolve, then ReadToEnd drains
 * the handle. SomethingAt and WritingRefused ask the system about the path directly instead.
 */
#include "runtime/windows/FilePlace.h"

#include "runtime/windows/Path.h"
#include "runtime/windows/User.h"

#include <aclapi.h>
#include <sddl.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

namespace runtime {

TFolder::TFolder(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TFolder::~TFolder() = default;

std::shared_ptr<const TFolder> TFolder::Open(const QByteArray &nativePath) {
    std::wstring path = windows::LongPath(nativePath);
    if (path.empty())
        return nullptr;
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. FILE_SHARE_DELETE is
    // left out on purpose: without it nobody can rename or delete the folder while this handle is
    // open.
    windows::THandle handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid())
        return nullptr;
    return std::shared_ptr<const TFolder>(
        new TFolder(std::make_unique<TNative>(TNative{std::move(handle), std::move(path)})));
}

namespace windows {

namespace {

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return ::IsWellKnownSid(sid, type) != FALSE;
}

// The owner's SID of what is at `path` (the link itself, not its target).
struct TOwner {
    // GetSecurityInfo allocates the descriptor, and `sid` points into it, so the SID is usable
    // only while this object lives. LocalFree accepts null, which covers an owner that was not
    // read.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID sid = nullptr;
    ~TOwner() { ::LocalFree(descriptor); }
};

bool ReadOwner(const std::wstring &path, TOwner &owner) {
    THandle handle(::CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // GetSecurityInfo returns its error code directly, so the result is compared with
    // ERROR_SUCCESS rather than tested as a BOOL.
    return handle.Valid() &&
           ::GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner.sid,
                             nullptr, nullptr, nullptr, &owner.descriptor) == ERROR_SUCCESS;
}

bool IsReparsePoint(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the reparse bit test, so it is ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The folders of a long path from its root down, each as a long path.
std::vector<std::wstring> FoldersOf(const std::wstring &folder) {
    std::vector<std::wstring> folders;
    // Past "\\?\C:\" or "\\?\UNC\server\share\".
    std::size_t start = folder.find(L'\\', 4);
    // In a UNC path the first backslash found from position 4 is the one after "UNC", so the
    // search starts again past the server and the share. For "\\?\UNC\srv\share\x" the finds give
    // 11, then 17, and the first folder ends after "x".
    if (folder.starts_with(LR"(\\?\UNC\)"))
        start = folder.find(L'\\', folder.find(L'\\', 8) + 1);
    // `start` is the backslash before the next name. For "\\?\C:\a\b" it is 6, then 8, giving
    // "\\?\C:\a" and "\\?\C:\a\b"; the last find returns npos, so substr takes the whole path and
    // the loop ends. A bare root or a trailing backslash adds no entry.
    while (start != std::wstring::npos && start + 1 < folder.size()) {
        const std::size_t next = folder.find(L'\\', start + 1);
        folders.push_back(folder.substr(0, next));
        start = next;
    }
    return folders;
}

// Whether a reparse point (a symbolic link, a junction) at `path` may be
// followed: only one that the user or an administrator (the system's own
// links) made; one planted by another user is not.
bool MayFollow(const std::wstring &path) {
    TOwner owner;
    // An owner that cannot be read counts as a stranger: the link is not followed.
    if (!ReadOwner(path, owner) || !owner.sid)
        return false;
    const PSID user = UserSid();
    // Without a user SID the two system owners can still match.
    return (user && ::EqualSid(owner.sid, user)) ||
           IsWellKnown(owner.sid, WinBuiltinAdministratorsSid) ||
           IsWellKnown(owner.sid, WinLocalSystemSid);
}

} // namespace

// The checks run from the outside in: the name, the folders above, then the name's own entry. A
// missing file is a success with `exists` false, so a caller can go on to create it.
std::optional<TTarget> Resolve(const TFilePlace &place) {
    TTarget target;
    target.folder = FolderPath(place);
    target.path = LongPath(place);
    if (target.folder.empty() || place.name.isEmpty() || place.name.contains('/') ||
        place.name.contains('\\')) {
        errno = EINVAL;
        return std::nullopt;
    }
    // Every link on the way, in the folder part as at the name.
    if (!place.folder) {
        // Skipped when the place brings its own folder object. GetFileAttributesW reports on a
        // link itself and not on its target, which is what lets the reparse bit show here.
        for (const std::wstring &folder : FoldersOf(target.folder)) {
            if (IsReparsePoint(::GetFileAttributesW(folder.c_str())) && !MayFollow(folder)) {
                errno = EACCES;
                return std::nullopt;
            }
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(target.path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        // Only a missing last name counts as "not there yet". A missing folder on the way is
        // ERROR_PATH_NOT_FOUND and ends as an error.
        if (error == ERROR_FILE_NOT_FOUND)
            return target;
        errno = ErrnoOf(error);
        return std::nullopt;
    }
    if (IsReparsePoint(data.dwFileAttributes)) {
        if (!MayFollow(target.path)) {
            errno = EACCES;
            return std::nullopt;
        }
        target.throughLink = true;
        // What the link names.
        THandle file(::CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.Valid() || !::GetFileInformationByHandle(file.get(), &info)) {
            errno = file.Valid() ? EIO : ErrnoOf(::GetLastError());
            if (errno == ENOENT)
                errno = EACCES; // a link to nothing is not written through
            return std::nullopt;
        }
        // The link's attributes give way to those of what it names, so the folder test and the
        // caller both judge the target.
        data.dwFileAttributes = info.dwFileAttributes;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        errno = EISDIR;
        return std::nullopt;
    }
    target.exists = true;
    target.attributes = data.dwFileAttributes;
    return target;
}

THandle OpenForReading(const TFilePlace &place) {
    const std::optional<TTarget> target = Resolve(place);
    if (!target || !target->exists)
        return THandle();
    THandle file(::CreateFileW(target->path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A name can open a device or a pipe as well; anything but a disk file is turned into an
    // invalid handle.
    if (file.Valid() && ::GetFileType(file.get()) != FILE_TYPE_DISK)
        return THandle();
    return file;
}

namespace {

// What is left to read of an open file.
std::optional<QByteArray> ReadToEnd(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > std::numeric_limits<qsizetype>::max() / 2)
        return std::nullopt;
    QByteArray content;
    // The size is only a hint for the allocation. The loop reads until the end, so a file that
    // grows or shrinks meanwhile still gives what was really read.
    content.reserve(qsizetype(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr))
            return std::nullopt;
        // A successful read of zero bytes marks the end of the file.
        if (read == 0)
            return content;
        content.append(buffer, read);
    }
}

} // namespace

} // namespace windows

std::optional<QByteArray> ReadRegularFile(const TFilePlace &place) {
    const windows::THandle file = windows::OpenForReading(place);
    // An empty file gives an empty array, which differs from the none of a failure.
    return file.Valid() ? windows::ReadToEnd(file.get()) : std::nullopt;
}

bool SomethingAt(const TFilePlace &place) {
    const std::wstring path = windows::LongPath(place);
    // A folder counts, and so does a link whose target is gone, since the attributes are those of
    // the link.
    return !place.name.isEmpty() && !path.empty() &&
           ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WritingRefused(const TFilePlace &place) {
    if (place.name.isEmpty())
        return false;
    auto refused = [](DWORD error) {
        // Other errors, such as a full disk or a sharing violation, do not count as a refusal.
        return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
    };
    // A file of ours made in the folder and removed at once answers for
    // the folder.
    const std::wstring folder = windows::FolderPath(place);
    wchar_t probe[MAX_PATH + 1];
    const std::wstring probeFolder = folder;
    // With 0 as its number GetTempFileNameW creates the file as well as naming it, hence the
    // deletion.
    if (::GetTempFileNameW(probeFolder.c_str(), L"srt", 0, probe) != 0) {
        ::DeleteFileW(probe);
        return false;
    }
    if (!refused(::GetLastError()))
        return false;
    const std::wstring path = windows::LongPath(place);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The folder takes no new file, so a name with nothing there cannot be written either.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // The folder refuses, but an existing file may still be writable where it stands.
    // OPEN_EXISTING with no write leaves its content alone.
    windows::THandle file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file.Valid() && refused(::GetLastError());
}

} // namespace runtime
