#pragma once

// Small controls that behave as the program's windows expect.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace platform {

// A caption as shown and as read out: without its "&" accelerator marks.
QString CaptionText(const QString &caption);

// The font of the program's windows: Tahoma at 11 pixels where installed,
// otherwise a sans-serif font with Japanese glyphs at the same size.
QFont WindowFont();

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
class TRadioButton : public QRadioButton {
    Q_OBJECT

public:
    TRadioButton(const QString &text, int tag, QWidget *parent);
    int Tag() const { return tag_; }

private:
    void UpdateTabStops();
    int tag_;
};

// A list whose items carry tick boxes; a click on a tick box or the space
// bar on the focused item toggles it.
class TCheckListBox : public QListWidget {
    Q_OBJECT

public:
    TCheckListBox(const QStringList &items, int itemHeight, QWidget *parent);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
};

// A one-line edit with its own caption label 3 pixels above it. Like any
// one-line edit it never holds a line break: pasted ones are dropped.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT

public:
    TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent);
    QLabel *EditLabel() const { return label_; }

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    void PlaceLabel();
    QLabel *label_;
};

// A button that never takes the keyboard focus.
class TSpeedButton : public QPushButton {
    Q_OBJECT

public:
    TSpeedButton(const QString &text, QWidget *parent);
};

} // namespace platform
