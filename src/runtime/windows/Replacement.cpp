#include "runtime/windows/Replacement.h"

#include "runtime/SystemRandom.h"
#include "runtime/windows/FileIo.h"
#include "runtime/windows/Path.h"
#include "runtime/windows/PrivateAccess.h"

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
        // folder's inherited rights, as the target has them after
        // ReplaceFileW or a new file would.
        file_.Reset(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                  rules.privateFile ? access.Attributes() : nullptr, CREATE_NEW,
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
        return false;
    }
    written_ += piece.size();
    return true;
}

bool TReplacement::Finish(const TTarget &target) {
    if (!FlushFile(file_.get())) {
        if (errno == 0)
            SetErrnoFromLastError();
        return false;
    }
    // Hidden while it was written; the target's own attributes (or none)
    // after.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic);
    file_.Reset();
    bool moved = false;
    if (target.exists && !privateFile_) {
        moved = ::ReplaceFileW(target.path.c_str(), path_.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
        // A target that ReplaceFileW may not touch (ERROR_UNABLE_TO_MOVE_REPLACEMENT
        // and its kin leave both files as they were) falls to a plain move.
        if (!moved && ::GetLastError() != ERROR_ACCESS_DENIED)
            moved = ::MoveFileExW(path_.c_str(), target.path.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    } else {
        moved = ::MoveFileExW(path_.c_str(), target.path.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (!moved) {
        SetErrnoFromLastError();
        ::DeleteFileW(path_.c_str());
        return false;
    }
    return true;
}

} // namespace runtime::windows
