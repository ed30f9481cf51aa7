#include "runtime/StoreLock.h"

#include "runtime/windows/FilePlace.h"
#include "runtime/windows/Path.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>

namespace runtime {

namespace {

using windows::THandle;

// The lock is one byte far past any content, so that it locks out no
// reader's bytes (Windows' byte-range locks are binding on reads).
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Takes the lock on an open file (opened with FILE_FLAG_OVERLAPPED), waiting
// in the system's queue for at most `waitMs` milliseconds.
bool LockFile(HANDLE file, bool exclusive, int waitMs) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    THandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    at.hEvent = event.get();
    const DWORD flags = exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (::LockFileEx(file, flags, 0, 1, 0, &at))
        return true;
    if (::GetLastError() != ERROR_IO_PENDING)
        return false;
    DWORD transferred = 0;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int left = std::max(0, waitMs - int(waited.elapsed()));
        ::WaitForSingleObject(event.get(), DWORD(std::min(left, 50)));
        if (::GetOverlappedResult(file, &at, &transferred, FALSE))
            return true;
        if (::GetLastError() != ERROR_IO_INCOMPLETE)
            return false;
        if (left == 0)
            break;
    }
    ::CancelIoEx(file, &at);
    // Granted while it was being cancelled: held all the same.
    if (::GetOverlappedResult(file, &at, &transferred, TRUE))
        return true;
    errno = EWOULDBLOCK;
    return false;
}

// Which file the place's name gives (none, or its volume and index), and
// when it was last written (a store in place keeps the file).
struct TMark {
    bool exists = false;
    DWORD volume = 0;
    quint64 index = 0;
    quint64 written = 0;
    bool SameFile(const TMark &other) const {
        return exists == other.exists && volume == other.volume && index == other.index;
    }
    bool operator==(const TMark &) const = default;
};

TMark MarkOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return {};
    return {
        true, info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime};
}

TMark MarkOf(const TFilePlace &place) {
    const std::optional<windows::TTarget> target = windows::Resolve(place);
    if (!target || !target->exists)
        return {};
    THandle file(::CreateFileW(target->path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() ? MarkOf(file.get()) : TMark{};
}

// Where there is no file to lock (or the user may not write it), the
// stores of a file exclude each other through a mutex named for its path.
// The system gives an abandoned one (its holder ended) to the next waiter.
THandle FolderMutex(const std::wstring &path) {
    std::wstring folded = path;
    ::CharLowerBuffW(folded.data(), DWORD(folded.size()));
    const QByteArray hash = QCryptographicHash::hash(QString::fromStdWString(folded).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(32);
    const std::wstring name = L"Local\\sortena-store-" + QString::fromLatin1(hash).toStdWString();
    return THandle(::CreateMutexW(nullptr, FALSE, name.c_str()));
}

} // namespace

struct TStoreLock::TNative {
    THandle file;  // closing it releases the lock
    THandle mutex; // held where there is no file to lock
    ~TNative() {
        if (mutex.Valid())
            ::ReleaseMutex(mutex.get());
    }
};

TStoreLock::TStoreLock(const TFilePlace &place, int waitMs) : native_(std::make_unique<TNative>()) {
    // As on other systems, the wait starts again whenever another store
    // ended meanwhile, up to kMostWaits waits in all.
    constexpr int kMostWaits = 10;
    QElapsedTimer all;
    all.start();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    TMark mark = MarkOf(place);
    const auto progressed = [&] {
        const TMark now = MarkOf(place);
        if (now == mark || all.elapsed() >= qint64(waitMs) * kMostWaits)
            return false;
        mark = now;
        sinceProgress.restart();
        return true;
    };
    const auto keepWaiting = [&] { return progressed() || sinceProgress.elapsed() < waitMs; };
    for (;;) {
        const int left = std::max(0, waitMs - int(sinceProgress.elapsed()));
        const std::optional<windows::TTarget> target = windows::Resolve(place);
        if (!target)
            return;
        THandle file;
        if (target->exists)
            file.Reset(::CreateFileW(target->path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        const TMark seen = file.Valid() ? MarkOf(file.get()) : TMark{};
        bool locked = false;
        if (file.Valid()) {
            locked = LockFile(file.get(), true, left);
        } else {
            THandle mutex = FolderMutex(target->path);
            if (!mutex.Valid())
                return;
            const DWORD result = ::WaitForSingleObject(mutex.get(), DWORD(left));
            locked = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
            if (locked)
                native_->mutex = std::move(mutex);
            else
                errno = EWOULDBLOCK;
        }
        if (!locked) {
            if (errno == EWOULDBLOCK && progressed())
                continue;
            return;
        }
        if (!file.Valid() || MarkOf(place).SameFile(seen)) {
            native_->file = std::move(file);
            locked_ = true;
            return;
        }
        // Replaced while this store waited: its lock is on the old file.
        if (!keepWaiting())
            return;
    }
}

TStoreLock::~TStoreLock() = default;

std::optional<QByteArray> ReadBetweenStores(const TFilePlace &place, int waitMs) {
    const std::optional<windows::TTarget> target = windows::Resolve(place);
    if (!target || !target->exists)
        return std::nullopt;
    // A store in place holds the file's lock; a shared lock waits for it,
    // and is held while the file is read.
    THandle locking(::CreateFileW(target->path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (locking.Valid())
        LockFile(locking.get(), false, waitMs);
    return ReadRegularFile(place);
}

} // namespace runtime
