#include "runtime/windows/Replacement.h"

#include "runtime/TemporaryName.h"
#include "runtime/windows/FileIo.h"
#include "runtime/windows/Path.h"
#include "runtime/windows/PrivateAccess.h"
#include "runtime/windows/User.h"

#include <aclapi.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace runtime::windows {

namespace {

// The information classes of a rename by handle (the headers of older
// toolchains lack the newer one).
constexpr int kRenameInfo = 3;    // FileRenameInfo
constexpr int kRenameInfoEx = 22; // FileRenameInfoEx, Windows 10 1607 and later
constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

// FILE_RENAME_INFO as both information classes read it: a BOOLEAN for the
// plain one, flags for the newer one, in the same first field.
bool SetRename(HANDLE file, const std::wstring &path, int infoClass, DWORD flags) {
    struct TRenameHead {
        DWORD flags; // ReplaceIfExists is its first byte
        HANDLE rootDirectory;
        DWORD fileNameLength;
    };
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    const std::size_t nameAt = offsetof(FILE_RENAME_INFO, FileName);
    std::vector<unsigned char> buffer(nameAt + nameBytes + sizeof(wchar_t), 0);
    TRenameHead head{flags, nullptr, DWORD(nameBytes)};
    static_assert(offsetof(TRenameHead, fileNameLength) ==
                  offsetof(FILE_RENAME_INFO, FileNameLength));
    std::memcpy(buffer.data(), &head, sizeof head);
    std::memcpy(buffer.data() + nameAt, path.data(), nameBytes);
    return ::SetFileInformationByHandle(file, FILE_INFO_BY_HANDLE_CLASS(infoClass), buffer.data(),
                                        DWORD(buffer.size())) != FALSE;
}

bool HeldByAnother(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Marks the open file for deletion when its last handle closes.
void DeleteThrough(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives `file` the owner and the DACL of the file at `path`; false where
// they cannot be read or set (the file would otherwise be open to whom the
// folder lets in, or belong to the writer rather than the file's owner).
bool CopySecurity(const std::wstring &path, HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        errno = EACCES;
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // Another owner (an administrator's write of the user's file) is kept
    // where the writer may set it.
    if (owner && !IsUsersOwner(owner))
        what |= OWNER_SECURITY_INFORMATION;
    const DWORD set = ::SetSecurityInfo(file, SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
    ::LocalFree(descriptor);
    if (set != ERROR_SUCCESS) {
        errno = ErrnoOf(set);
        return false;
    }
    return true;
}

// Flushes the folder's entries, so that the new name lasts a power cut:
// NTFS writes a folder's metadata out for a handle opened for writing
// (FlushFileBuffers). Where the folder cannot be opened so, its file
// system's journal alone keeps the rename.
void FlushFolder(const std::wstring &folder) {
    const THandle handle(::CreateFileW(
        folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.Valid())
        FlushFile(handle.get());
}

// Whether the file at `path` is the user's (or its owner cannot be read,
// and no other owner is known to keep).
bool OwnedByTheUser(const std::wstring &path) {
    const TFileOwner owner(path);
    return !owner.Sid() || owner.IsUsers();
}

// Compresses the new file as the target is (NTFS compression).
bool Compress(HANDLE file) {
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD returned = 0;
    return ::DeviceIoControl(file, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0,
                             &returned, nullptr) != FALSE;
}

qint64 Ticks(const FILETIME &time) {
    return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

} // namespace

bool RenameOver(HANDLE file, const std::wstring &path) {
    // Other programs (a virus scanner, the indexer, a sync client) open a
    // file for a moment; one that holds it without delete sharing is
    // waited for, up to about a second.
    DWORD pause = 10;
    for (int attempt = 0;; ++attempt) {
        if (SetRename(file, path, kRenameInfoEx, kReplaceIfExists | kPosixSemantics))
            return true;
        DWORD error = ::GetLastError();
        if (!HeldByAnother(error)) {
            // No POSIX semantics here (an older Windows, FAT, a share).
            if (SetRename(file, path, kRenameInfo, TRUE))
                return true;
            error = ::GetLastError();
        }
        if (!HeldByAnother(error) || attempt == 7) {
            errno = ErrnoOf(error);
            return false;
        }
        ::Sleep(pause);
        pause *= 2;
    }
}

void RemoveStaleTemporaries(const TTarget &target) {
    const std::wstring pattern = target.directory + L"\\.sortena-unsaved-*";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    do {
        const QByteArray name = Utf8(found.cFileName);
        if (!IsTemporaryNameOf(name, target.name, kNameLimit))
            continue;
        // A running write holds its file open for itself alone, so the file
        // opens here only when no write has it; what it is, is read from
        // the open file, which is removed through the same handle.
        const std::wstring path = target.directory + L"\\" + found.cFileName;
        const THandle file(::CreateFileW(
            path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.Valid() || !::GetFileInformationByHandle(file.get(), &info))
            continue;
        const TFoundFile candidate{name,
                                   (info.dwFileAttributes &
                                    (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0,
                                   TFileOwner(file.get()).IsUsers(),
                                   (info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                                   (Ticks(now) - Ticks(info.ftLastWriteTime)) / 10'000'000};
        if (IsLeftOverTemporary(candidate, target.name, kNameLimit))
            DeleteThrough(file.get());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

TReplacement::~TReplacement() {
    Cancel();
}

void TReplacement::Cancel() {
    if (file_.Valid()) {
        DeleteThrough(file_.get());
        file_.Reset();
    }
}

TBegin TReplacement::Begin(const TTarget &target, const TWriteRules &rules) {
    privateFile_ = rules.privateFile;
    TPrivateAccess access;
    if (rules.privateFile && !access.Attributes()) {
        errno = EACCES; // never a "private" file open to whom the folder lets in
        return TBegin::Failed;
    }
    if (TemporaryFilesRefused()) {
        errno = EACCES;
        return TBegin::NotPossible;
    }
    // An encrypted target (EFS) is replaced by a file encrypted from its
    // first byte; a list the user encrypted is never saved in the clear.
    const DWORD encrypted = target.attributes & FILE_ATTRIBUTE_ENCRYPTED;
    // The right to give the file another owner is asked for only where the
    // target has one (a user may make files where that right is not theirs).
    const DWORD ownerAccess =
        target.exists && !privateFile_ && !OwnedByTheUser(target.path) ? WRITE_OWNER : 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring path =
            target.directory + L"\\" + Wide(NewTemporaryName(target.name, kNameLimit));
        // Private from the first byte: the user's DACL alone. Otherwise the
        // folder's inherited rights, as a new file has them, until an
        // existing target's own are copied.
        file_.Reset(::CreateFileW(path.c_str(),
                                  GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | ownerAccess,
                                  0, rules.privateFile ? access.Attributes() : nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | encrypted, nullptr));
        if (file_.Valid())
            return KeepWhatTheTargetIs(target) ? TBegin::Begun : TBegin::NotPossible;
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            continue;
        errno = ErrnoOf(error);
        return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? TBegin::NotPossible
                                                                            : TBegin::Failed;
    }
    errno = EEXIST;
    return TBegin::Failed;
}

bool TReplacement::KeepWhatTheTargetIs(const TTarget &target) {
    if (!target.exists)
        return true;
    BY_HANDLE_FILE_INFORMATION made{};
    const bool kept =
        // The owner and the rights (a private file keeps the user's own).
        (privateFile_ || CopySecurity(target.path, file_.get())) &&
        ::GetFileInformationByHandle(file_.get(), &made) &&
        // Encrypted where the target is: the system may have refused it.
        (made.dwFileAttributes & FILE_ATTRIBUTE_ENCRYPTED) ==
            (target.attributes & FILE_ATTRIBUTE_ENCRYPTED) &&
        (!(target.attributes & FILE_ATTRIBUTE_COMPRESSED) || Compress(file_.get()));
    if (!kept)
        errno = EACCES;
    return kept;
}

bool TReplacement::Write(QByteArrayView piece) {
    if (piece.isEmpty())
        return true;
    if (!WriteAll(file_.get(), piece, written_)) {
        SetErrnoFromLastError();
        return false;
    }
    written_ += piece.size();
    return true;
}

bool TReplacement::Commit(const TTarget &target) {
    if (!FlushFile(file_.get())) {
        if (errno == 0)
            SetErrnoFromLastError();
        return false;
    }
    // What the target is goes to the new file first, then the new file
    // takes the target's name in one step. (ReplaceFileW keeps the same,
    // but is not one step: the target can be missing, or left under
    // another name, in between.)
    // Its rights were settled when it was made (KeepWhatTheTargetIs); its
    // attributes and creation time are the target's.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (target.exists) {
        basic.CreationTime.LowPart = target.created.dwLowDateTime;
        basic.CreationTime.HighPart = LONG(target.created.dwHighDateTime);
        basic.FileAttributes =
            target.attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    // No longer hidden: from here on it is the file.
    ::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic);
    if (!RenameOver(file_.get(), target.path))
        return false;
    file_.Reset();
    FlushFolder(target.directory);
    return true;
}

} // namespace runtime::windows
