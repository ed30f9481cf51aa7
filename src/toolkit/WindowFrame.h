#pragma once

#include <QSize>

class QWidget;

namespace toolkit {

// What a window's title bar offers besides moving it: close, and for a main
// window minimise. No window of the program offers maximise or help.
enum class TTitleButtons { Close, MinimiseAndClose };

// Gives a window of fixed `clientSize` (the area its content is laid out in)
// a title bar with only `buttons`, the same on every window system:
//  - its window flags ask for nothing else, and on X11 the window manager's
//    hints say the same (no resizing, no maximising: a window manager that
//    still draws a maximise button, as openbox does, shows it disabled);
//  - where the window system leaves the title bar to the program (Wayland
//    compositors such as weston or GNOME), the window draws its own above
//    its content (icon, caption, the buttons; dragged to move it), and the
//    size it asks for is the size of its surface;
//  - a maximise that a compositor sends all the same (its keyboard
//    shortcut) is undone at once: the window keeps its size and goes on.
void SetWindowFrame(QWidget *window, TTitleButtons buttons, QSize clientSize);

// The same for a window whose layout sizes it (a message box): its size is
// the one the layout gives it when it is shown.
void SetWindowFrame(QWidget *window, TTitleButtons buttons);

// Whether windows here draw their own title bars: on Wayland, or where a
// test asks for it.
bool DrawsOwnTitleBars();
void SetOwnTitleBarsForTesting(bool own);

// The height of a title bar that a window draws itself.
inline constexpr int kTitleBarHeight = 30;

} // namespace toolkit
