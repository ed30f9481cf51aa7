#include "toolkit/WindowManagerHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace toolkit {

// The hints a Motif-aware window manager reads (_MOTIF_WM_HINTS): what it
// may do with the window and what its frame shows. The toolkit allows
// resizing whatever the flags say; without it a window manager offers no
// maximise either.
void WriteWindowManagerHints(QWidget *window, bool minimise) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The window's own native window, asked of it without making the widget
    // native (QWidget::winId would, and its siblings with it).
    const QWindow *native = window->windowHandle();
    if (!x11 || !x11->connection() || !native)
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
    if (!atom)
        return;
    enum : std::uint32_t {
        kFunctionsGiven = 1,
        kDecorationsGiven = 2,
        kFunctionMove = 4,
        kFunctionMinimise = 8,
        kFunctionClose = 32,
        kDecorationBorder = 2,
        kDecorationTitle = 8,
        kDecorationMenu = 16,
        kDecorationMinimise = 32,
    };
    const std::uint32_t hints[5] = {kFunctionsGiven | kDecorationsGiven,
                                    kFunctionMove | kFunctionClose |
                                        (minimise ? kFunctionMinimise : 0u),
                                    kDecorationBorder | kDecorationTitle | kDecorationMenu |
                                        (minimise ? kDecorationMinimise : 0u),
                                    0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(native->winId()),
                        atom->atom, atom->atom, 32, 5, hints);
    xcb_flush(connection);
    std::free(atom);
}

} // namespace toolkit
