#include "runtime/windows/DirectWrite.h"

#include "runtime/DirectWrite.h"
#include "runtime/Wipe.h"
#include "runtime/windows/ContentLock.h"
#include "runtime/windows/FileIo.h"
#include "runtime/windows/Path.h"

#include <atomic>
#include <cerrno>

namespace runtime {

namespace {

using windows::THandle;

// The open file as the shared direct write writes it.
class THandleFile final : public TDirectWriteFile {
public:
    explicit THandleFile(HANDLE file) : file_(file) {}
    bool WriteAt(QByteArrayView bytes, qint64 at) override {
        errno = 0;
        return Done(windows::WriteAll(file_, bytes, at));
    }
    bool Sync() override {
        errno = 0;
        return Done(windows::FlushFile(file_));
    }
    bool Cut(qint64 size) override {
        errno = 0;
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = size;
        return Done(::SetFileInformationByHandle(file_, FileEndOfFileInfo, &end, sizeof end) !=
                    FALSE);
    }

private:
    // errno from the system's error where it failed, unless a test's
    // stand-in set it.
    static bool Done(bool done) {
        if (!done && errno == 0)
            windows::SetErrnoFromLastError();
        return done;
    }
    HANDLE file_;
};

// While a direct write runs, a console's Ctrl+C, Ctrl+Break, closing,
// log-off or shut-down waits for it (on the thread the system runs console
// handlers on) and then goes on to the handlers before, so that none ends
// the write half-way. TerminateProcess cannot be held back.
std::atomic<bool> writingDirectly{false};

BOOL WINAPI WaitForTheWrite(DWORD) {
    while (writingDirectly.load())
        ::Sleep(10);
    return FALSE;
}

class TEndsHeldBack {
public:
    TEndsHeldBack() {
        writingDirectly = true;
        ::SetConsoleCtrlHandler(WaitForTheWrite, TRUE);
    }
    ~TEndsHeldBack() {
        writingDirectly = false;
        ::SetConsoleCtrlHandler(WaitForTheWrite, FALSE);
    }
    TEndsHeldBack(const TEndsHeldBack &) = delete;
    TEndsHeldBack &operator=(const TEndsHeldBack &) = delete;
};

// How long a direct write waits for another one, or a read, to end.
constexpr int kContentLockWaitMs = 2000;

// Reserves room for `size` bytes without moving the file's end (no zeros
// show while it is written); false only where the disk is full.
bool ReserveRoom(HANDLE file, qint64 size) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = size;
    if (::SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL)
        return true; // a file system that reserves nothing ahead
    errno = ENOSPC;
    return false;
}

} // namespace

TDirectWrite windows::WriteDirectly(const TTarget &target, QByteArrayView content,
                                    const TWriteRules &rules) {
    DirectWriteStep("open");
    THandle file(::CreateFileW(target.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
        windows::SetErrnoFromLastError();
        return TDirectWrite::Failed;
    }
    // No other direct write, from this machine or another on the same
    // share, and no read of the program's, while this one runs; what the
    // file is, is read once it is held.
    const windows::TContentLock lock(file.get(), true, kContentLockWaitMs);
    if (!lock.Locked()) {
        errno = EWOULDBLOCK;
        return TDirectWrite::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        windows::SetErrnoFromLastError();
        return TDirectWrite::Failed;
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        errno = EAGAIN; // replaced since it was looked at
        return TDirectWrite::Failed;
    }
    DirectWriteStep("read");
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    std::optional<QByteArray> old = windows::ReadAll(file.get(), size);
    if (!old) {
        windows::SetErrnoFromLastError();
        return TDirectWrite::Failed;
    }
    const TWipeOnExit wipeOld(*old);
    // Room first, so that a full disk fails before a byte is changed.
    if (content.size() > old->size()) {
        DirectWriteStep("room");
        if (!ReserveRoom(file.get(), content.size()))
            return TDirectWrite::Failed;
    }
    THandleFile written(file.get());
    const TEndsHeldBack heldBack;
    if (WriteOver(written, content, *old, rules))
        return TDirectWrite::Written;
    // What failed is what the caller is told, not what the restore met.
    const int error = errno;
    const bool restored = PutBack(written, *old);
    errno = error;
    return restored ? TDirectWrite::Failed : TDirectWrite::Damaged;
}

} // namespace runtime
