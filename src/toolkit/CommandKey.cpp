/*
 * Binds a key to a control's command, either as a shortcut of the whole window or through an event
 * filter on the named widgets. Both ways test whether the control is enabled when the key arrives,
 * not when it is bound. The control needs its accessible name and its window before the call,
 * since both are read here once.
 */
#include "toolkit/CommandKey.h"

#include "toolkit/Controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace toolkit {

namespace {

// Takes the key from the widgets it watches, before their own use of it
// (an edit's copy, a list's copy of its current row).
class TKeyFilter final : public QObject {
public:
    TKeyFilter(QWidget *control, const QKeySequence &key, std::function<void()> press)
        : QObject(control), control_(control), key_(key), press_(std::move(press)) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (QKeySequence(keyEvent->keyCombination()) != key_)
            return false;
        // Accepting the ShortcutOverride claims the key from any shortcut, so that Qt delivers it
        // as the KeyPress handled next.
        keyEvent->accept();
        if (event->type() == QEvent::KeyPress && control_->isEnabled())
            press_();
        // The KeyPress stops here even while the control is disabled, so the widget's own use of
        // the key does not run instead.
        return event->type() == QEvent::KeyPress;
    }

private:
    QWidget *control_;
    QKeySequence key_;
    std::function<void()> press_;
};

} // namespace

void BindCommandKey(QWidget *control, const QKeySequence &key, std::function<void()> press,
                    const QList<QWidget *> &where) {
    control->setToolTip(QStringLiteral("%1 (%2)").arg(CaptionText(control->accessibleName()),
                                                      key.toString(QKeySequence::NativeText)));
    if (auto *accessible = dynamic_cast<TAccessibleKey *>(control))
        accessible->SetAccessibleKey(key);
    if (where.isEmpty()) {
        auto *shortcut =
            new QShortcut(key, control->window(), nullptr, nullptr, Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, control, [control, press] {
            if (control->isEnabled())
                press();
        });
        return;
    }
    // The control owns the filter; Qt stops calling a filter once it is destroyed.
    auto *filter = new TKeyFilter(control, key, std::move(press));
    for (QWidget *widget : where)
        widget->installEventFilter(filter);
}

} // namespace toolkit
