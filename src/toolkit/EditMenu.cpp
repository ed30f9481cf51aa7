/*
 * Keeps line breaks out of one-line edits and gives one action of the standard context menu other
 * work to do.
 */
#include "toolkit/EditMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>

namespace toolkit {

TOneLineValidator::State TOneLineValidator::validate(QString &input, int &pos) const {
    // Read through a const view: a text without line breaks (a password
    // shown) is left shared, never copied.
    const QString &text = input;
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return Acceptable;
    // Going backwards keeps the indexes still to be visited valid. Each break removed before the
    // cursor pulls it back by one: "a\nb" with the cursor at 3 becomes "ab" with it at 2.
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    return Acceptable;
}

QAction *StandardEditAction(const QMenu *menu, const char *caption) {
    const QString text = QCoreApplication::translate("QLineEdit", caption);
    // The caption may be followed by a tab and the shortcut's text, so both forms match.
    for (QAction *action : menu->actions())
        if (action->text() == text || action->text().startsWith(text + u'\t'))
            return action;
    return nullptr;
}

void PopupEditMenu(QLineEdit *edit, const QContextMenuEvent *event, const char *caption,
                   const std::function<void()> &instead) {
    QMenu *menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *action = StandardEditAction(menu, caption)) {
        // Without this the action's own work would run beside `instead`.
        action->disconnect();
        QObject::connect(action, &QAction::triggered, edit, instead);
    }
    menu->popup(event->globalPos());
}

} // namespace toolkit
