#pragma once
// A lock on a file that a file share carries to every machine that opens
// the file through it: a byte-range lock far past any content, so that it
// keeps no read or write of the content out (Windows enforces byte-range
// locks on the bytes they cover). Exclusive for a direct write, shared
// for the program's reads, so that no read sees half of one and two
// direct writes, from any session or machine, never mix. The system
// releases it when its handle closes or its process ends.

#include <windows.h>

namespace runtime::windows {

class TContentLock {
public:
    // Waits at most `waitMs` milliseconds for the lock; Locked() tells
    // whether it was had.
    TContentLock(HANDLE file, bool exclusive, int waitMs);
    ~TContentLock();
    TContentLock(const TContentLock &) = delete;
    TContentLock &operator=(const TContentLock &) = delete;

    bool Locked() const { return locked_; }

private:
    HANDLE file_;
    bool locked_ = false;
};

} // namespace runtime::windows
