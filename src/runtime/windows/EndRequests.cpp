#include "runtime/EndRequests.h"

#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace runtime {

namespace {

// The object that receives the requests, and whether the last one was
// handled; all the handler, which runs on a thread of its own, may touch.
std::atomic<TEndRequests *> receiver{nullptr};
std::atomic<bool> handled{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    TEndRequests *to = receiver.load();
    if (!to)
        return FALSE;
    handled = false;
    QMetaObject::invokeMethod(
        to,
        [to] {
            emit to->Requested();
            handled = true;
        },
        Qt::QueuedConnection);
    // The console's closing, the log-off and the shut-down end the process
    // when the handler returns: give the event loop the few seconds the
    // system allows to store the settings.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        for (int waited = 0; !handled && waited < 4500; waited += 50)
            ::Sleep(50);
    return TRUE;
}

} // namespace

// On Windows the requests come from the console (Ctrl+C, Ctrl+Break, its
// window closed, the session ending), where the program has one; a window's
// log-off question comes to the window itself.
struct TEndRequests::TNative {};

TEndRequests::TEndRequests(QObject *parent)
    : QObject(parent), native_(std::make_unique<TNative>()) {
    receiver = this;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TEndRequests::~TEndRequests() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    receiver = nullptr;
}

} // namespace runtime
