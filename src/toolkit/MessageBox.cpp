#include "toolkit/MessageBox.h"

#include "toolkit/ApplicationTitle.h"
#include "toolkit/WindowFrame.h"

#include <QApplication>
#include <QMessageBox>

namespace toolkit {

void TMessageBoxes::Show(QWidget *owner, const QString &text, TMessageIcon icon) {
    QWidget *parent = QApplication::activeWindow() ? QApplication::activeWindow() : owner;
    QMessageBox box(parent);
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

TMessageBoxes &DefaultMessageBoxes() {
    static TMessageBoxes boxes;
    return boxes;
}

} // namespace toolkit
