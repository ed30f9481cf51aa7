#pragma once

#include <QUrl>

class QWidget;

namespace toolkit {

// Hands a web address (http or https only) to the desktop, which opens it
// in the user's default program for web addresses; `owner` is the window
// that asks. Nothing is reported when that fails.
void OpenWebAddress(QWidget *owner, const QUrl &address);

} // namespace toolkit
