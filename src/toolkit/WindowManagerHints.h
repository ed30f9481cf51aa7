#pragma once

class QWidget;

namespace toolkit {

// Tells the X11 window manager what it may do with the window and what its
// frame shows: move and close, and minimise where `minimise` is set; never
// resize or maximise. Does nothing on other window systems.
void WriteWindowManagerHints(QWidget *window, bool minimise);

} // namespace toolkit
