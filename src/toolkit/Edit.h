#pragma once

#include <QLineEdit>
#include <QVariant>

namespace toolkit {

// The one-line edit that the toolkit's edits are made of. An edit without
// an input method (SetInputMethodEnabled(false)) takes its keys as typed
// while it has the focus: no input method composes or converts them there,
// so a Japanese input method left on in hiragana types no full-width
// digits into a field that needs ASCII ones. Qt asks the focused widget
// whether it takes an input method whenever the focus moves: on X11 and
// Wayland the input method then passes the keys through, and on Windows Qt
// detaches the window's IME context until a widget that takes one has the
// focus again. The input method keeps its own state (its mode, hiragana or
// not) for the other fields, windows and programs.
//
// Qt's line edit says that it takes an input method whatever its
// Qt::WA_InputMethodEnabled, so both of its answers to the question are
// given here.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent);

    bool InputMethodEnabled() const { return inputMethodEnabled_; }
    void SetInputMethodEnabled(bool enabled);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

private:
    bool inputMethodEnabled_ = true;
};

} // namespace toolkit
