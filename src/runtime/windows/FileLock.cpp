#include "runtime/FileLock.h"

#include "runtime/windows/ContentLock.h"
#include "runtime/windows/FilePath.h"
#include "runtime/windows/Path.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <sddl.h>

#include <algorithm>
#include <cerrno>

namespace runtime {

namespace {

using windows::THandle;

// Writes of one file, and the program's reads of it, exclude each other
// through a mutex named for the file as the system finally resolves it
// (whatever path or link led there). It is the machine's (Global\), so that
// every session on it shares it (users taking turns, a remote desktop), and
// every signed-in user may wait for it and release it (the file may be
// theirs to share); where a session may not make a global one, or another
// program took the name with rights that keep this one out, the session's
// own (Local\). It is not a lock on the file: Windows renames nothing over a
// file that a handle holds open without delete sharing, and the write
// replaces it. Other machines that write the file on a share are kept out
// of direct writes, and reads out of the middle of one, by a lock that
// the share carries (windows/ContentLock.h); a replacement from another
// machine is one step, which no reader sees half of. A program of the user
// that holds the mutex stalls writes for the wait, as any program of the
// user may. The system gives an abandoned mutex, whose holder ended, to the
// next waiter: its write was a replacement, which is whole or not there,
// or a direct write, which a kill leaves in whole lines.
THandle FileMutex(const TFilePath &filePath) {
    const std::optional<windows::TTarget> target = windows::Resolve(filePath);
    if (!target)
        return THandle();
    THandle handle(::CreateFileW(target->directory.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring path = target->directory;
    if (handle.Valid()) {
        std::wstring final(32768, L'\0');
        const DWORD size = ::GetFinalPathNameByHandleW(handle.get(), final.data(),
                                                       DWORD(final.size()), FILE_NAME_NORMALIZED);
        if (size > 0 && size < final.size())
            path = final.substr(0, size);
    }
    path += L'\\' + windows::Wide(target->name);
    ::CharLowerBuffW(path.data(), DWORD(path.size()));
    const QByteArray hash =
        QCryptographicHash::hash(QString::fromStdWString(path).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    // Authenticated users: SYNCHRONIZE | MUTEX_MODIFY_STATE; the system and
    // administrators: everything.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;;0x100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    THandle mutex;
    for (const wchar_t *scope : {L"Global\\", L"Local\\"}) {
        const std::wstring name =
            scope + (L"sortena-store-" + QString::fromLatin1(hash).toStdWString());
        mutex.Reset(::CreateMutexExW(descriptor ? &attributes : nullptr, name.c_str(), 0,
                                     SYNCHRONIZE | MUTEX_MODIFY_STATE));
        if (mutex.Valid())
            break;
    }
    ::LocalFree(descriptor);
    return mutex;
}

bool Acquire(HANDLE mutex, int waitMs) {
    const DWORD result = ::WaitForSingleObject(mutex, DWORD(std::max(0, waitMs)));
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// What shows that a write ended: the file the name gives, and when it was
// last written.
struct TMark {
    bool exists = false;
    quint64 written = 0;
    quint64 size = 0;
    bool operator==(const TMark &) const = default;
};

TMark MarkOf(const TFilePath &filePath) {
    const std::optional<windows::TTarget> target = windows::Resolve(filePath);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!target || !target->exists ||
        !::GetFileAttributesExW(target->path.c_str(), GetFileExInfoStandard, &data))
        return {};
    return {true,
            (quint64(data.ftLastWriteTime.dwHighDateTime) << 32) |
                data.ftLastWriteTime.dwLowDateTime,
            (quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

} // namespace

struct TFileLock::TNative {
    THandle mutex;
    bool held = false;
    ~TNative() {
        if (held)
            ::ReleaseMutex(mutex.get());
    }
};

TFileLock::TFileLock(const TFilePath &filePath, int waitMs) : native_(std::make_unique<TNative>()) {
    if (!windows::Resolve(filePath))
        return; // nothing that could be written
    native_->mutex = FileMutex(filePath);
    if (!native_->mutex.Valid())
        return;
    // As on other systems, the wait starts again whenever another write
    // ended meanwhile, up to kMostWaits waits in all.
    constexpr int kMostWaits = 10;
    TMark mark = MarkOf(filePath);
    for (int wait = 0; wait < kMostWaits; ++wait) {
        if (Acquire(native_->mutex.get(), waitMs)) {
            native_->held = true;
            locked_ = true;
            return;
        }
        const TMark now = MarkOf(filePath);
        if (now == mark)
            break; // a holder that ends no write
        mark = now;
    }
    errno = EWOULDBLOCK;
}

TFileLock::~TFileLock() = default;

std::optional<QByteArray> ReadBetweenWrites(const TFilePath &filePath, int waitMs) {
    // A write of this machine holds the mutex, a direct write from any
    // machine the content lock; the read waits for both, and reads all
    // the same when the wait runs out.
    const THandle mutex = FileMutex(filePath);
    const bool held = mutex.Valid() && Acquire(mutex.get(), waitMs);
    std::optional<QByteArray> content;
    const THandle file = windows::OpenForReading(filePath);
    if (file.Valid()) {
        const windows::TContentLock lock(file.get(), false, waitMs);
        content = windows::ReadToEnd(file.get());
    }
    if (held)
        ::ReleaseMutex(mutex.get());
    return content;
}

} // namespace runtime
