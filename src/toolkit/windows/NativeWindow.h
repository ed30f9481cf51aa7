#pragma once

#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace toolkit::windows {

// The native window of the window that holds `widget`, or none where it has
// none yet.
inline HWND NativeWindowOf(QWidget *widget) {
    QWidget *window = widget ? widget->window() : nullptr;
    const QWindow *native = window ? window->windowHandle() : nullptr;
    return native ? reinterpret_cast<HWND>(native->winId()) : nullptr;
}

} // namespace toolkit::windows
