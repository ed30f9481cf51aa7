#pragma once

// Small controls that behave as the program's windows expect.

#include "toolkit/Accessibility.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace toolkit {

// A caption as shown: without its "&" accelerator marks.
QString CaptionText(const QString &caption);
// A caption as a screen reader says it: without an accelerator letter of its
// own in parentheses ("(&P)", which the control's key binding carries), and
// without "&" marks.
QString SpokenName(const QString &caption);

// The font of the program's windows: Tahoma at 11 pixels where installed,
// otherwise a sans-serif font with Japanese glyphs at the same size.
QFont WindowFont();

// A label that grows to its whole text (the accelerator's underline and the
// descenders included) where the font needs more room than its designed
// size; it never shrinks below that size.
void FitLabelToText(QLabel *label);

// A group box whose accelerator moves the focus to its first child in tab
// order that takes the focus from the keyboard; its controls carry its
// caption for screen readers.
class TGroupBox : public QGroupBox, public TAccessibleCaptionGroup {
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

// A button that never takes the keyboard focus (a key may press it: see
// BindCommandKey).
class TSpeedButton : public QPushButton, public TAccessiblePressable {
    Q_OBJECT

public:
    TSpeedButton(const QString &text, QWidget *parent);
};

} // namespace toolkit
