#include "toolkit/SystemMessageBox.h"

#include "toolkit/ApplicationTitle.h"
#include "toolkit/WindowFrame.h"

#include <QMessageBox>

namespace toolkit {

// X11 and Wayland have no message box of their own: the toolkit's, with the
// frame the program's windows have.
void ShowSystemMessageBox(QWidget *owner, const QString &text, TMessageIcon icon) {
    QMessageBox box(owner);
    box.setWindowTitle(ApplicationTitle());
    box.setText(text);
    switch (icon) {
    case TMessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    SetWindowFrame(&box, TTitleButtons::Close);
    box.exec();
}

} // namespace toolkit
