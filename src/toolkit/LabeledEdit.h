#pragma once

#include "toolkit/Accessibility.h"
#include "toolkit/Edit.h"

#include <QLabel>

namespace toolkit {

// A one-line edit with its own caption label 3 pixels above it. Like any
// one-line edit it never holds a line break: pasted ones are dropped.
// A secret edit (one that shows a password) marks every copy of its text
// for clipboard managers as a secret: Ctrl+C, the menu's Copy and, where the
// system has one, the selection that selecting text makes.
// A double click selects the whole word between white space (the whole
// password), as the edits of the system this program comes from do.
class TLabeledEdit : public TEdit, public TAccessibleEdit {
    Q_OBJECT

public:
    TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent);
    QLabel *EditLabel() const { return label_; }

    void SetSecret(bool secret) { secret_ = secret; }
    // Sets the text; a secret edit wipes the text it held before, where
    // nothing else still holds it.
    void ReplaceText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void PlaceLabel();
    // Puts the selected text, marked secret, on the selection clipboard.
    void MarkSelection();
    QLabel *label_;
    bool secret_ = false;
};

} // namespace toolkit
