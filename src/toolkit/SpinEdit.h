#pragma once

#include "toolkit/Accessibility.h"
#include "toolkit/Edit.h"

#include <cstdint>
#include <optional>

class QToolButton;

namespace toolkit {

// A numeric edit field with up and down arrow buttons at its right end.
// - Value() reads the text by the integer rule; text that is no integer
//   reads as the minimum. The value read is never clamped.
// - SetValue() clamps into the range and writes the decimal form.
// - Leaving the field replaces an integer outside the range by the clamped
//   value; any other text stays as it is.
// - Typing is limited to digits, "+", "-" and the decimal separator (other
//   characters are refused with a beep); pasting inserts any text but line
//   breaks, which are dropped; the text never exceeds the length limit.
// - It takes no input method: keys arrive as typed. Should an input method
//   send text all the same, what it commits is held to the same rule, and
//   a composition that ends without text the field takes (refused or given
//   up) leaves the text as it was before the composition began, although
//   Qt's edit removed the selected text as the composition began.
// - Up and Down, and the arrow buttons, set the value read plus or minus 1.
// - Entering the field with the keyboard selects its text.
// - Enter is left to the window, which presses its default button.
// - Screen readers read its value, minimum and maximum, and may set the
//   value as the arrows do (clamped).
class TSpinEdit : public TEdit, public TAccessibleValue {
    Q_OBJECT

public:
    TSpinEdit(std::int32_t minimum, std::int32_t maximum, int maxLength, QWidget *parent);

    std::int32_t Value() const;
    void SetValue(std::int32_t value);

    std::int32_t MinValue() const { return minimum_; }
    std::int32_t MaxValue() const { return maximum_; }
    std::int32_t AccessibleValue() const override { return Value(); }
    void SetAccessibleValue(std::int32_t value) override { SetValue(value); }
    std::int32_t AccessibleMinimum() const override { return minimum_; }
    std::int32_t AccessibleMaximum() const override { return maximum_; }

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Step(int delta);
    // Inserts the clipboard's text without its line breaks.
    void Paste();
    bool IsAllowedTyped(const QString &text) const;

    // Tells screen readers of a new value: stepped, typed or clamped.
    void AnnounceValue();

    std::int32_t minimum_;
    std::int32_t maximum_;
    std::int32_t announced_ = 0; // the value screen readers last heard

    // The text as it was before an input method's composition began.
    struct TBeforeComposition {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<TBeforeComposition> beforeComposition_;
    QToolButton *up_;
    QToolButton *down_;
};

} // namespace toolkit
