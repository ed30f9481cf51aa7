#include "runtime/EndRequests.h"

#include "runtime/posix/Descriptor.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace runtime {

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGHUP};

// The pipe's end that the handler writes to: a byte for each request, read
// on the event loop. All the handler may touch.
volatile sig_atomic_t requestWriteEnd = -1;

void OnEndSignal(int) {
    const int saved = errno;
    const int fd = requestWriteEnd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe holds requests enough already.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

struct TEndRequests::TNative {
    posix::TFd readEnd;
    posix::TFd writeEnd;
    std::array<struct sigaction, kEndSignals.size()> before{};
    QSocketNotifier *notifier = nullptr;
};

TEndRequests::TEndRequests(QObject *parent)
    : QObject(parent), native_(std::make_unique<TNative>()) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep ending the program as they always do
    native_->readEnd.Reset(ends[0]);
    native_->writeEnd.Reset(ends[1]);
    requestWriteEnd = ends[1];
    native_->notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(native_->notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        bool requested = false;
        while (::read(native_->readEnd.get(), bytes, sizeof bytes) > 0)
            requested = true;
        if (requested)
            emit Requested();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &action, &native_->before[i]);
}

TEndRequests::~TEndRequests() {
    if (!native_->writeEnd.Valid())
        return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &native_->before[i], nullptr);
    requestWriteEnd = -1;
}

} // namespace runtime
