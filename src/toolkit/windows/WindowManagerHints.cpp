#include "toolkit/WindowManagerHints.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace toolkit {

// Windows draws the frame from the window's style: no sizing border and
// no maximise box; a minimise box where `minimise` is set.
void WriteWindowManagerHints(QWidget *window, bool minimise) {
    const QWindow *native = window->windowHandle();
    if (!native)
        return;
    const auto hwnd = reinterpret_cast<HWND>(native->winId());
    LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    style &= ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    if (minimise)
        style |= WS_MINIMIZEBOX;
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    // The frame drawn anew with the style.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace toolkit
