#pragma once

// Small controls that behave as the program's windows expect.

#include "toolkit/Accessibility.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <functional>

namespace toolkit {

// A caption as shown and as read out: without its "&" accelerator marks.
QString CaptionText(const QString &caption);

// The font of the program's windows: Tahoma at 11 pixels where installed,
// otherwise a sans-serif font with Japanese glyphs at the same size.
QFont WindowFont();

// Keeps an edit to one line: line breaks that pasted text brings are dropped.
class TOneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// The action of an edit's standard context menu whose caption, in the
// toolkit's own words (translated where a translation is installed), is
// `caption`: "&Copy", "&Paste"; or null.
QAction *StandardEditAction(const QMenu *menu, const char *caption);

// Shows the edit's standard context menu at the event's place, with the
// action named `caption` doing `instead` of its own work.
void PopupEditMenu(QLineEdit *edit, const QContextMenuEvent *event, const char *caption,
                   const std::function<void()> &instead);

// A label that grows to its whole text (the accelerator's underline and the
// descenders included) where the font needs more room than its designed
// size; it never shrinks below that size.
void FitLabelToText(QLabel *label);

// A group box whose accelerator moves the focus to its first child in tab
// order that takes the focus from the keyboard.
class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    TGroupBox(const QString &title, QWidget *parent);

protected:
    bool event(QEvent *event) override;
};

// A radio button that is a tab stop only while it is selected (or while no
// button of its group is), carrying a tag for the handler it shares.
// A click anywhere in the button's area selects it, not only on the circle
// and the caption, and that area is the button's extent for screen readers.
class TRadioButton : public QRadioButton {
    Q_OBJECT

public:
    TRadioButton(const QString &text, int tag, QWidget *parent);
    int Tag() const { return tag_; }

protected:
    bool hitButton(const QPoint &pos) const override;

private:
    void UpdateTabStops();
    int tag_;
};

// A list whose items carry tick boxes; a click on a tick box or the space
// bar on the focused item toggles it. Screen readers hear every tick, and
// the focused item with its tick when the list takes the focus. The boxes
// keep a pixel of air between them in rows of the item height.
class TCheckListBox : public QListWidget, public TAccessibleList {
    Q_OBJECT

public:
    TCheckListBox(const QStringList &items, int itemHeight, QWidget *parent);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QList<bool> ticked_;
};

// A one-line edit with its own caption label 3 pixels above it. Like any
// one-line edit it never holds a line break: pasted ones are dropped.
// A secret edit (one that shows a password) marks every copy of its text
// for clipboard managers as a secret: Ctrl+C, the menu's Copy and, where the
// system has one, the selection that selecting text makes.
// A double click selects the whole word between white space (the whole
// password), as the edits of the system this program comes from do.
class TLabeledEdit : public QLineEdit, public TAccessibleEdit {
    Q_OBJECT

public:
    TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent);
    QLabel *EditLabel() const { return label_; }

    void SetSecret(bool secret) { secret_ = secret; }
    // Sets the text; a secret edit wipes the text it held before, where
    // nothing else still holds it.
    void ReplaceText(const QString &text);

protected:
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

// A label that shows one link to an address: a click on it, or Enter while
// it has the focus, reports the address (LinkClick); screen readers see a
// link they can press.
class TLinkLabel : public QLabel, public TAccessibleLink {
    Q_OBJECT

public:
    TLinkLabel(const QString &text, const QString &address, QWidget *parent);
    void ActivateLink() override { emit LinkClick(address_); }

signals:
    void LinkClick(const QString &link);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString address_;
};

// A button that never takes the keyboard focus.
class TSpeedButton : public QPushButton {
    Q_OBJECT

public:
    TSpeedButton(const QString &text, QWidget *parent);
};

} // namespace toolkit
