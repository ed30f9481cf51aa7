#pragma once

// Waiting for a lock in the kernel's queue, for a limited time.

#include <functional>

namespace runtime::posix {

// Takes a lock: `tryLock` at once, then, where another holds it, `waitLock`
// (the same lock, waiting in the kernel's queue) for at most `waitMs`
// milliseconds. Each returns as the system call does (0, or -1 with errno).
// Gives whether the lock is held; false where the time ran out or the lock
// cannot be had at all (errno then tells: EWOULDBLOCK or the system's).
bool LockWithin(int waitMs, const std::function<int()> &tryLock,
                const std::function<int()> &waitLock);

} // namespace runtime::posix
