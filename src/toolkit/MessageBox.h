#pragma once

#include <QString>

class QWidget;

namespace toolkit {

enum class TMessageIcon { Information, Warning, Error };

// The program's message boxes: modal, owned by the active window, one OK
// button, the application title as caption.
class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;
    // Returns when the user has closed the box.
    virtual void Show(QWidget *owner, const QString &text, TMessageIcon icon);
};

// The boxes every window uses unless it is given others.
TMessageBoxes &DefaultMessageBoxes();

} // namespace toolkit
