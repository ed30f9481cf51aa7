#pragma once

// What screen readers learn of the toolkit's controls, beyond what Qt tells
// them: lists whose items carry their ticks and whose group box accelerator
// is their key binding, edits that say whether they may be edited, spin
// fields with a value, minimum and maximum, links that can be pressed.

#include <QKeySequence>
#include <QtGlobal>

#include <cstdint>

class QAbstractItemView;
class QWidget;
class QAccessibleEvent;
class QEvent;
class QLineEdit;

namespace toolkit {

// Makes the accessible interfaces below the ones Qt gives these controls;
// once per program, whoever asks first.
void InstallAccessibility();

// A list (a view of rows) read as a list of items.
class TAccessibleList {
public:
    virtual ~TAccessibleList() = default;
};

// A one-line edit read with its text, read-only or editable.
//
// Entering an edit by keyboard selects its whole text (so that typing
// replaces it); screen readers are not told of that selection, nor of its
// end when the edit is left: they read the text as the edit takes the focus,
// and would read it again as selected, then say that it is unselected. A
// selection the user makes is told as it is. The edit passes its events to
// FollowEntrySelection before it handles them.
//
// A spelled edit (a password) also gives its text character by character
// (with case and the symbols' names, in the user's language) as its
// description, which screen readers say after the text itself.
class TAccessibleEdit {
public:
    virtual ~TAccessibleEdit() = default;

    bool EntrySelection() const { return entrySelection_; }
    bool Spelled() const { return spelled_; }
    void SetSpelled(bool spelled) { spelled_ = spelled; }

protected:
    void FollowEntrySelection(const QLineEdit *edit, const QEvent *event);

private:
    bool entrySelection_ = false;
    bool spelled_ = false;
};

// An edit with a numeric value that a screen reader may read and set; a
// value set is put in as the field's own rules put it in (clamped).
class TAccessibleValue : public TAccessibleEdit {
public:
    virtual std::int32_t AccessibleValue() const = 0;
    virtual void SetAccessibleValue(std::int32_t value) = 0;
    virtual std::int32_t AccessibleMinimum() const = 0;
    virtual std::int32_t AccessibleMaximum() const = 0;
};

// A control whose command a key runs (see BindCommandKey): the key is its
// key binding for screen readers.
class TAccessibleKey {
public:
    virtual ~TAccessibleKey() = default;
    QKeySequence AccessibleKey() const { return key_; }
    void SetAccessibleKey(const QKeySequence &key) { key_ = key; }

private:
    QKeySequence key_;
};

// A link that a screen reader can press.
class TAccessibleLink : public TAccessibleKey {
public:
    virtual void ActivateLink() = 0;
};

// A button that never takes the focus, which a screen reader can press.
class TAccessiblePressable : public TAccessibleKey {};

// A group box whose caption its controls carry: the caption is the name of
// its first control (a list) or the group label of its radio buttons, and
// screen readers do not say it a second time, as the context of the
// control that takes the focus.
class TAccessibleCaptionGroup {
public:
    virtual ~TAccessibleCaptionGroup() = default;
};

// Tells screen readers that row `row` of `list` was ticked or cleared.
void NotifyTicked(QAbstractItemView *list, int row);
// Tells screen readers which item of `list` has the focus: its current one,
// once the list's own focus has been told (from a focus-in handler too).
void NotifyCurrentItemFocused(QAbstractItemView *list);
// Tells screen readers that the value of a field with one (a spin field)
// is now `value`.
void NotifyValueChanged(QWidget *field, std::int32_t value);

// Tests see the events above as they are sent, also where no screen reader
// listens (the offscreen platform has none).
using TAccessibleEventHook = void (*)(QAccessibleEvent *event);
void SetAccessibleEventHookForTesting(TAccessibleEventHook hook);

} // namespace toolkit
