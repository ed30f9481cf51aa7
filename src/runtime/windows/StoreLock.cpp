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

// Stores of one file, and the program's reads of it, exclude each other
// through a mutex named for the file's folder as the system finally resolves
// it (whatever path led there) and its name, in the user's session. (Not a
// lock on the file: Windows renames nothing over a file that a handle holds
// open, and the store replaces it.) The system gives an abandoned mutex,
// whose holder ended, to the next waiter.
THandle StoreMutex(const TFilePlace &place) {
    const std::wstring folder = windows::FolderPath(place);
    THandle handle(::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring path = folder;
    if (handle.Valid()) {
        std::wstring final(32768, L'\0');
        const DWORD size = ::GetFinalPathNameByHandleW(handle.get(), final.data(),
                                                       DWORD(final.size()), FILE_NAME_NORMALIZED);
        if (size > 0 && size < final.size())
            path = final.substr(0, size);
    }
    path += L'\\' + windows::Wide(place.name);
    ::CharLowerBuffW(path.data(), DWORD(path.size()));
    const QByteArray hash =
        QCryptographicHash::hash(QString::fromStdWString(path).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const std::wstring name = L"Local\\sortena-store-" + QString::fromLatin1(hash).toStdWString();
    return THandle(::CreateMutexW(nullptr, FALSE, name.c_str()));
}

bool Acquire(HANDLE mutex, int waitMs) {
    const DWORD result = ::WaitForSingleObject(mutex, DWORD(std::max(0, waitMs)));
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// What shows that a store ended: the file the name gives, and when it was
// last written.
struct TMark {
    bool exists = false;
    quint64 written = 0;
    quint64 size = 0;
    bool operator==(const TMark &) const = default;
};

TMark MarkOf(const TFilePlace &place) {
    const std::optional<windows::TTarget> target = windows::Resolve(place);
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

struct TStoreLock::TNative {
    THandle mutex;
    bool held = false;
    ~TNative() {
        if (held)
            ::ReleaseMutex(mutex.get());
    }
};

TStoreLock::TStoreLock(const TFilePlace &place, int waitMs) : native_(std::make_unique<TNative>()) {
    if (!windows::Resolve(place))
        return; // nothing that could be written
    native_->mutex = StoreMutex(place);
    if (!native_->mutex.Valid())
        return;
    // As on other systems, the wait starts again whenever another store
    // ended meanwhile, up to kMostWaits waits in all.
    constexpr int kMostWaits = 10;
    TMark mark = MarkOf(place);
    for (int wait = 0; wait < kMostWaits; ++wait) {
        if (Acquire(native_->mutex.get(), waitMs)) {
            native_->held = true;
            locked_ = true;
            return;
        }
        const TMark now = MarkOf(place);
        if (now == mark)
            break; // a holder that ends no store
        mark = now;
    }
    errno = EWOULDBLOCK;
}

TStoreLock::~TStoreLock() = default;

std::optional<QByteArray> ReadBetweenStores(const TFilePlace &place, int waitMs) {
    // A store in place holds the mutex; the read waits for it, and reads
    // all the same when the wait runs out.
    const THandle mutex = StoreMutex(place);
    const bool held = mutex.Valid() && Acquire(mutex.get(), waitMs);
    std::optional<QByteArray> content = ReadRegularFile(place);
    if (held)
        ::ReleaseMutex(mutex.get());
    return content;
}

} // namespace runtime
