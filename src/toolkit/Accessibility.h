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
class TAccessibleEdit {
public:
    virtual ~TAccessibleEdit() = default;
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

// Tells screen readers that row `row` of `list` was ticked or cleared.
void NotifyTicked(QAbstractItemView *list, int row);
// Tells screen readers which item of `list` has the focus: its current one.
void NotifyCurrentItemFocused(QAbstractItemView *list);
// Tells screen readers that the value of a field with one (a spin field)
// is now `value`.
void NotifyValueChanged(QWidget *field, std::int32_t value);

// Tests see the events above as they are sent, also where no screen reader
// listens (the offscreen platform has none).
using TAccessibleEventHook = void (*)(QAccessibleEvent *event);
void SetAccessibleEventHookForTesting(TAccessibleEventHook hook);

} // namespace toolkit
