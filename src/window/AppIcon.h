#pragma once

#include <QIcon>

// The application icon (32 x 32, 16 colours), the same image for the main
// window and the About dialog.
QIcon AppIcon();
