#include "runtime/windows/Replacement.h"

#include "runtime/SystemRandom.h"
#include "runtime/windows/FileIo.h"
#include "runtime/windows/Path.h"
#include "runtime/windows/PrivateAccess.h"

#include <aclapi.h>

#include <cerrno>

namespace runtime::windows {

namespace {

constexpr wchar_t kPrefix[] = L".sortena-unsaved-";
// A temporary file younger than this may still be written by a writer that
// has not opened it yet.
constexpr qint64 kStaleAfter100ns = 5LL * 10'000'000;

std::wstring RandomPart() {
    unsigned char bytes[8];
    SystemRandomBytes(bytes, sizeof bytes);
    std::wstring hex;
    for (const unsigned char b : bytes) {
        constexpr wchar_t digits[] = L"0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Gives `file` the DACL of the file at `path`, as far as the user may.
void CopySecurity(const std::wstring &path, HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    ::SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    ::LocalFree(descriptor);
}

} // namespace

void RemoveStaleTemporaries(const TTarget &target, const QByteArray &name) {
    const std::wstring suffix = L"." + Wide(name);
    const std::wstring pattern = target.folder + L"\\" + kPrefix + L"*" + suffix;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowFile{};
    ::GetSystemTimeAsFileTime(&nowFile);
    const qint64 now = (qint64(nowFile.dwHighDateTime) << 32) | nowFile.dwLowDateTime;
    do {
        const std::wstring file = found.cFileName;
        // Exactly the naming: prefix, sixteen hex digits, the target's name.
        if (file.size() != wcslen(kPrefix) + 16 + suffix.size() || !file.ends_with(suffix) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        const qint64 written = (qint64(found.ftLastWriteTime.dwHighDateTime) << 32) |
                               found.ftLastWriteTime.dwLowDateTime;
        if (now - written < kStaleAfter100ns)
            continue;
        // A running write holds its file open for itself alone, so the
        // file can be opened here only when no write has it.
        const std::wstring path = target.folder + L"\\" + file;
        THandle open(::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE,
                                   nullptr));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

TReplacement::~TReplacement() {
    Discard();
}

void TReplacement::Discard() {
    if (file_.Valid()) {
        file_.Reset();
        ::DeleteFileW(path_.c_str());
    }
}

TBegin TReplacement::Begin(const TTarget &target, const QByteArray &name,
                           const TWriteRules &rules) {
    privateFile_ = rules.privateFile;
    TPrivateAccess access;
    for (int attempt = 0; attempt < 8; ++attempt) {
        path_ = target.folder + L"\\" + kPrefix + RandomPart() + L"." + Wide(name);
        // Private from the first byte: the user's DACL alone. Otherwise the
        // folder's inherited rights, as a new file has them (an existing
        // target's own are copied before it is replaced).
        file_.Reset(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                                  0, rules.privateFile ? access.Attributes() : nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file_.Valid())
            return TBegin::Begun;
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

bool TReplacement::Write(QByteArrayView piece) {
    if (piece.isEmpty())
        return true;
    if (!WriteAll(file_.get(), piece, written_)) {
        SetErrnoFromLastError();
        Discard();
        return false;
    }
    written_ += piece.size();
    return true;
}

bool TReplacement::Finish(const TTarget &target) {
    if (!FlushFile(file_.get())) {
        if (errno == 0)
            SetErrnoFromLastError();
        Discard();
        return false;
    }
    // Hidden while it was written; the target's own attributes (or none)
    // after.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic);
    // The target's rights and attributes go to the new file first (a private
    // file keeps its own), then the new file takes the target's name in one
    // step. (ReplaceFileW would keep them too, but is not one step: the
    // target can be missing, or left under another name, in between.)
    if (target.exists && !privateFile_) {
        CopySecurity(target.path, file_.get());
        basic.FileAttributes =
            target.attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic);
    }
    file_.Reset();
    const bool moved = ::MoveFileExW(path_.c_str(), target.path.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!moved) {
        SetErrnoFromLastError();
        ::DeleteFileW(path_.c_str());
        return false;
    }
    return true;
}

} // namespace runtime::windows
