#include "toolkit/Edit.h"

namespace toolkit {

TEdit::TEdit(QWidget *parent) : QLineEdit(parent) {}

void TEdit::SetInputMethodEnabled(bool enabled) {
    inputMethodEnabled_ = enabled;
    // While the edit has the focus, this makes Qt ask again (and commit
    // what an input method was composing before it goes).
    setAttribute(Qt::WA_InputMethodEnabled, enabled);
}

QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    return inputMethodQuery(query, QVariant());
}

QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
    if (query == Qt::ImEnabled && !inputMethodEnabled_)
        return false;
    return QLineEdit::inputMethodQuery(query, std::move(argument));
}

} // namespace toolkit
