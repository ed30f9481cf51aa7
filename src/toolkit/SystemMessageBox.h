#pragma once

#include "toolkit/MessageBox.h"

#include <QString>

class QWidget;

namespace toolkit {

// The window system's own message box: modal, owned by `owner`, one OK
// button, the application title as caption. Returns when it is closed.
void ShowSystemMessageBox(QWidget *owner, const QString &text, TMessageIcon icon);

} // namespace toolkit
