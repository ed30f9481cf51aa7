/*
 * Forwards each message to the system's box, owned by the active window, or by the given owner
 * when no window is active.
 */
#include "toolkit/MessageBox.h"

#include "toolkit/SystemMessageBox.h"

#include <QApplication>

namespace toolkit {

void TMessageBoxes::Show(QWidget *owner, const QString &text, TMessageIcon icon) {
    ShowSystemMessageBox(QApplication::activeWindow() ? QApplication::activeWindow() : owner, text,
                         icon);
}

TMessageBoxes &DefaultMessageBoxes() {
    static TMessageBoxes boxes;
    return boxes;
}

} // namespace toolkit
