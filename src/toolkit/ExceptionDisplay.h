#pragma once

#include "toolkit/MessageBox.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace toolkit {

// The text shown for an exception: its message (for a chain, the innermost
// non-empty one), with a full stop added when the last character's code is
// above that of the full stop.
QString ExceptionDisplayText(const std::exception &e);

// Shows an exception in an error box.
void ShowException(TMessageBoxes &boxes, QWidget *owner, const std::exception_ptr &exception);

// Runs an event handler under the program's one guard: an exception that
// escapes it ends the handler there, is shown in an error box, and the
// program goes on. Returns whether the handler ran to its end.
template <class Handler> bool RunGuarded(TMessageBoxes &boxes, QWidget *owner, Handler &&handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ShowException(boxes, owner, std::current_exception());
        return false;
    }
}

} // namespace toolkit
