#include "runtime/posix/LockWait.h"

#include <QElapsedTimer>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

// The member that names the thread a timer signals, as sigevent(3type) and
// the kernel's headers name it; the C library spells it out only from 2.41.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace runtime::posix {

namespace {

// The signal that ends a wait for a lock: a real-time one, which the
// toolkit leaves alone. Its handler does nothing; installed without
// SA_RESTART, its arrival makes the waiting call return.
const int kWakeSignal = SIGRTMIN + 3;

void WakeHandler(int) {}

bool Busy(int error) {
    return error == EWOULDBLOCK || error == EAGAIN || error == EACCES || error == EINTR;
}

} // namespace

// A timer of this thread's interrupts the wait when the time is up (and
// again every few milliseconds, should its first signal come just before
// the wait began).
bool LockWithin(int waitMs, const std::function<int()> &tryLock,
                const std::function<int()> &waitLock) {
    if (tryLock() == 0)
        return true;
    if (!Busy(errno))
        return false;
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
    after.it_value.tv_nsec = long(waitMs % 1000) * 1000000 + 1;
    after.it_interval.tv_nsec = 5000000;
    ::timer_settime(timer, 0, &after, nullptr);
    QElapsedTimer waited;
    waited.start();
    bool locked = false;
    int error = EWOULDBLOCK;
    for (;;) {
        if (waitLock() == 0) {
            locked = true;
            break;
        }
        if (errno != EINTR) {
            error = errno;
            break;
        }
        if (waited.elapsed() >= waitMs)
            break;
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return locked;
}

} // namespace runtime::posix
