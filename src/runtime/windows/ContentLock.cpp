#include "runtime/windows/ContentLock.h"

#include <QElapsedTimer>

#include <algorithm>

namespace runtime::windows {

namespace {

// One byte at 2^62: beyond any file's content.
constexpr DWORD kOffsetHigh = 0x40000000;

OVERLAPPED Where() {
    OVERLAPPED where{};
    where.OffsetHigh = kOffsetHigh;
    return where;
}

} // namespace

TContentLock::TContentLock(HANDLE file, bool exclusive, int waitMs) : file_(file) {
    // Asked again and again rather than waited for in the system: a wait
    // there has no end, and a file share may not queue it.
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    QElapsedTimer waited;
    waited.start();
    for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 50)) {
        OVERLAPPED where = Where();
        if (::LockFileEx(file_, flags, 0, 1, 0, &where)) {
            locked_ = true;
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) ||
            waited.elapsed() >= waitMs)
            return;
        ::Sleep(pause);
    }
}

TContentLock::~TContentLock() {
    if (locked_) {
        OVERLAPPED where = Where();
        ::UnlockFileEx(file_, 0, 1, 0, &where);
    }
}

} // namespace runtime::windows
