#pragma once

// What the program's one-line edits share: no line breaks, and the standard
// context menu with one of its actions doing the edit's own work.

#include <QLineEdit>
#include <QMenu>
#include <QValidator>

#include <functional>

namespace toolkit {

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

} // namespace toolkit
