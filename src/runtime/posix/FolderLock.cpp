#include "runtime/FolderLock.h"

#include "runtime/posix/Descriptor.h"
#include "runtime/posix/FilePlace.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

// The member that names the thread a timer signals, as sigevent(3type) and
// the kernel's headers name it; the C library spells it out only from 2.41.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace runtime {

struct TFolderLock::TNative {
    posix::TFd fd; // closing it releases the lock
};

namespace {

// The signal that ends a wait for a lock: a real-time one, which the
// toolkit leaves alone. Its handler does nothing; installed without
// SA_RESTART, its arrival makes the waiting call return.
const int kWakeSignal = SIGRTMIN + 3;

void WakeHandler(int) {}

// Waits in the kernel's queue for an exclusive lock on `fd`, at most
// `waitMs` milliseconds: a timer of this thread's then interrupts the wait
// (and again every few milliseconds, should its first signal come just
// before the wait began). Gives whether the lock is held, or the file
// system has no such locks.
bool LockWithin(int fd, int waitMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return true; // a file system without such locks
    static const bool handlerInstalled = [] {
        struct sigaction action {};
        action.sa_handler = WakeHandler;
        sigemptyset(&action.sa_mask);
        return ::sigaction(kWakeSignal, &action, nullptr) == 0;
    }();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kWakeSignal;
    event.sigev_notify_thread_id = ::gettid();
    timer_t timer{};
    if (!handlerInstalled || ::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, kWakeSignal);
    sigset_t before;
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &before);
    itimerspec after{};
    after.it_value.tv_sec = waitMs / 1000;
    after.it_value.tv_nsec = long(waitMs % 1000) * 1000000;
    after.it_interval.tv_nsec = 5000000;
    ::timer_settime(timer, 0, &after, nullptr);
    QElapsedTimer waited;
    waited.start();
    bool locked = false;
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) {
            locked = true;
            break;
        }
        if (errno != EINTR) {
            locked = true; // a file system without such locks
            break;
        }
        if (waited.elapsed() >= waitMs)
            break;
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return locked;
}

} // namespace

TFolderLock::TFolderLock(const TFilePlace &place, int waitMs)
    : native_(std::make_unique<TNative>()) {
    native_->fd = posix::OpenFolder(place);
    locked_ = !native_->fd.Valid() || LockWithin(native_->fd.get(), waitMs);
}

TFolderLock::~TFolderLock() = default;

} // namespace runtime
