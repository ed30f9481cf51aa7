/*
 * Presents the toolkit's own widgets to screen readers through Qt's accessibility interfaces.
 * InstallAccessibility registers Factory, which picks an interface by the marker classes a widget
 * derives from. A list makes the interface of an item when it is first asked for and keeps it
 * until the rows change; the edit, link and button interfaces keep no copy of their widget's state
 * and read it on each call. In the other direction, the Notify functions build events and pass
 * them to Send, which shows them to the test hook before Qt.
 */
#include "toolkit/Accessibility.h"

#include "toolkit/SpelledText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace toolkit {

namespace {

// An item of a list: one row of the view's model.
class TListItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The row is a plain number that does not follow its entry when rows are inserted or removed,
    // which is why TListAccessible discards its items then.
    TListItemAccessible(QAbstractItemView *view, int row) : view_(view), row_(row) {}

    // An item has no QObject of its own; events reach it as the list's object with the row as
    // child index.
    QObject *object() const override { return nullptr; }
    bool isValid() const override {
        // A screen reader may keep an item after its view is gone or its rows have shrunk. The
        // QPointer is null in the first case, and the row count settles the second.
        return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex());
    }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // An item with a tick is read as a check box: screen readers say its
    // tick, ticked or not, and each change of it while it has the focus.
    QAccessible::Role role() const override {
        return isValid() && Index().data(Qt::CheckStateRole).isValid() ? QAccessible::CheckBox
                                                                       : QAccessible::ListItem;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        // A text the model gives for accessibility goes before the displayed one. Other kinds of
        // text than the name are left empty.
        const QVariant text = Index().data(Qt::AccessibleTextRole);
        return text.isValid() ? text.toString() : Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = view_->visualRect(Index());
        // visualRect counts from the viewport, not from the view, whose frame would shift the
        // result, so the viewport does the mapping.
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            // Nothing else can be asked of the view or model here, so the state carries this flag
            // alone.
            state.invalid = true;
            return state;
        }
        const QModelIndex index = Index();
        state.selectable = true;
        state.focusable = true;
        state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index);
        // The current item keeps its place while the list is without focus, so both conditions are
        // needed.
        state.focused = view_->hasFocus() && view_->currentIndex() == index;
        const QVariant tick = index.data(Qt::CheckStateRole);
        if (tick.isValid()) {
            state.checkable = true;
            // A partially ticked item is reported as not checked, and doAction likewise turns it
            // to fully ticked.
            state.checked = tick.value<Qt::CheckState>() == Qt::Checked;
        }
        // An item scrolled out of the viewport is still a child of the list, but marked as
        // offscreen.
        if (!view_->isVisible() || !view_->viewport()->rect().intersects(view_->visualRect(index)))
            state.offscreen = true;
        if (!view_->isEnabled())
            state.disabled = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters because the class has two bases: the caller takes the void pointer for
        // the action interface, which does not lie where `this` points.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override {
        if (isValid() && Index().data(Qt::CheckStateRole).isValid())
            return {toggleAction()};
        return {};
    }
    void doAction(const QString &action) override {
        if (action != toggleAction() || !isValid())
            return;
        const bool ticked = Index().data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        // The tick is kept in the model, so the change goes through setData, and state() reads the
        // new value from there.
        view_->model()->setData(Index(), ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int Row() const { return row_; }
    const QAbstractItemView *View() const { return view_; }

private:
    // Uses the view and its model unchecked; callers make sure of isValid() first.
    QModelIndex Index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

    QPointer<QAbstractItemView> view_;
    int row_;
};

// A list: its items as children, made as they are asked for; its group box
// gives its key binding, as it gives its focus.
class TListAccessible final : public QAccessibleWidget {
public:
    explicit TListAccessible(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List) {}
    // The model's connections hold `this`, so they must be cut before the object goes, and the
    // registered items are deleted with it.
    ~TListAccessible() override { Forget(); }

    int childCount() const override {
        const QAbstractItemView *view = View();
        return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Comes before the lookup, so that a row is never answered with an item made for an
        // earlier model.
        Follow();
        auto found = items_.constFind(index);
        // Registering hands the item to Qt, which keeps it under the id. A second request for the
        // same row finds that id and gives the same interface.
        if (found == items_.cend())
            found = items_.insert(index, QAccessible::registerAccessibleInterface(
                                             new TListItemAccessible(View(), index)));
        return QAccessible::accessibleInterface(*found);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *item = dynamic_cast<const TListItemAccessible *>(child);
        // Null, foreign interfaces and items of another list all give -1.
        return item && item->View() == View() ? item->Row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QAbstractItemView *view = View();
        const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        // Only the row of the index counts, so a point in any column leads to the same item.
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const QAbstractItemView *view = View();
        if (view->hasFocus() && view->currentIndex().isValid())
            return child(view->currentIndex().row());
        return nullptr;
    }

private:
    QAbstractItemView *View() const { return static_cast<QAbstractItemView *>(widget()); }

    // Items stand for rows; when the rows change, they are made anew.
    void Follow() const {
        QAbstractItemModel *model = View()->model();
        // With the same model the connections already stand; going on would drop the items at
        // every request.
        if (model == model_)
            return;
        Forget();
        model_ = model;
        if (!model)
            return;
        const auto forget = [this] { Forget(); };
        // The view as context ends these connections if it is destroyed first. Changed data needs
        // no connection, since items read the model each time they are asked.
        connections_ = {QObject::connect(model, &QAbstractItemModel::modelReset, View(), forget),
                        QObject::connect(model, &QAbstractItemModel::layoutChanged, View(), forget),
                        QObject::connect(model, &QAbstractItemModel::rowsInserted, View(), forget),
                        QObject::connect(model, &QAbstractItemModel::rowsRemoved, View(), forget)};
    }
    void Forget() const {
        for (const QMetaObject::Connection &connection : std::as_const(connections_))
            QObject::disconnect(connection);
        connections_.clear();
        for (const QAccessible::Id id : std::as_const(items_))
            QAccessible::deleteAccessibleInterface(id);
        items_.clear();
        // Forgetting the model makes the next child() call run Follow in full and connect again.
        // Until then, changes to the rows find nothing here to discard.
        model_ = nullptr;
    }

    // Mutable because child() is const in Qt's interface, yet fills this store as it goes.
    mutable QHash<int, QAccessible::Id> items_;
    mutable QPointer<QAbstractItemModel> model_;
    mutable QList<QMetaObject::Connection> connections_;
};

// A one-line edit: its text for reading and, unless it is read-only, for
// editing; for a spin field its value too.
class TEditAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface,
                              public QAccessibleValueInterface {
public:
    // The role is settled once, here: an edit that also has a value to offer is a spin box.
    explicit TEditAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, dynamic_cast<TAccessibleValue *>(edit)
                                      ? QAccessible::SpinBox
                                      : QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Edit()->text();
        // Marked() is used unchecked because Factory makes this interface only for a
        // TAccessibleEdit.
        if (t == QAccessible::Description && Marked()->Spelled())
            return SpelledText(Edit()->text(), QLocale());
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override {
        if (t == QAccessible::Value && !Edit()->isReadOnly())
            Edit()->setText(text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !Edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        switch (t) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            // Decided at each request, so an edit that turns read-only stops offering its editing
            // interface to new requests.
            return Edit()->isReadOnly() ? nullptr
                                        : static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ValueInterface:
            // The value methods below use Value() unchecked and rely on this: without a value
            // there is no value interface to call them through.
            return Value() ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
        default:
            return QAccessibleWidget::interface_cast(t);
        }
    }

    // Text: the selection the user made (see TAccessibleEdit).
    void selection(int index, int *start, int *end) const override {
        *start = *end = 0;
        // The edit has at most one selection, so only index 0 can name one; otherwise both ends
        // stay 0.
        if (index == 0 && selectionCount() == 1) {
            *start = Edit()->selectionStart();
            *end = Edit()->selectionEnd();
        }
    }
    int selectionCount() const override {
        // The selection made by entering with the keyboard counts as none until the user changes
        // it.
        return Edit()->hasSelectedText() && !Marked()->EntrySelection() ? 1 : 0;
    }
    // With room for one selection only, adding one replaces the current one.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit()->deselect(); }
    void setSelection(int, int start, int end) override {
        // `end` lies behind the last selected character, while the edit wants a length: 2 to 5
        // selects three characters.
        Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        const QString all = Edit()->text();
        start = std::clamp(start, 0, int(all.size()));
        // A negative end means the end of the text. With 8 characters, (3, -1) gives 3 to 8, and
        // (6, 4) gives nothing, as the end is raised to 6. The start must be clamped first, since
        // it is the lower bound here.
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int offset) const override {
        const QLineEdit *edit = Edit();
        const QString all = edit->text();
        // The position behind the last character has no rectangle, though it is a valid cursor
        // position and attributes() accepts it.
        if (offset < 0 || offset >= all.size())
            return {};
        // Where the cursor would stand before and after the character.
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QFontMetrics metrics = edit->fontMetrics();
        // The width of the text before the character gives its left edge: for offset 3, that of
        // the first three characters.
        const int left = contents.left() + 2 + metrics.horizontalAdvance(all.left(offset));
        const int width = metrics.horizontalAdvance(all.at(offset));
        const QPoint global = edit->mapToGlobal(QPoint(left, contents.top()));
        return QRect(global, QSize(width, contents.height()));
    }
    int offsetAtPoint(const QPoint &point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    // A line edit keeps its cursor in view, so moving the cursor there is what scrolls.
    void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }
    // No attributes: the whole text is one run without any.
    QString attributes(int offset, int *start, int *end) const override {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    // Editing.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    // An insertion replaces an empty range and a deletion puts in an empty text, so the read-only
    // check in replaceText covers all three.
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override {
        QLineEdit *edit = Edit();
        if (edit->isReadOnly())
            return;
        // As typed: the edit's own rules (its validator, its length) apply.
        edit->setSelection(start, end - start);
        // insert() takes the place of the selection. With start equal to end, the line before only
        // drops any old selection and puts the cursor at the offset.
        edit->insert(text);
    }

    // Value.
    QVariant currentValue() const override { return Value()->AccessibleValue(); }
    void setCurrentValue(const QVariant &value) override {
        bool isNumber = false;
        const qlonglong wanted = value.toLongLong(&isNumber);
        // toLongLong clears isNumber for a value that is no number, which is then ignored instead
        // of being set as 0.
        if (!isNumber || Edit()->isReadOnly() || !Edit()->isEnabled())
            return;
        // Clamped as 64 bits before it is narrowed: with a maximum of 99, 4294967301 becomes 99,
        // whereas narrowing first would turn it into 5.
        Value()->SetAccessibleValue(std::int32_t(std::clamp<qlonglong>(
            wanted, Value()->AccessibleMinimum(), Value()->AccessibleMaximum())));
    }
    QVariant maximumValue() const override { return Value()->AccessibleMaximum(); }
    QVariant minimumValue() const override { return Value()->AccessibleMinimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    QLineEdit *Edit() const { return static_cast<QLineEdit *>(widget()); }
    // The marker classes stand beside QWidget among the bases of a widget's class, so a
    // dynamic_cast is needed to get across to them.
    const TAccessibleEdit *Marked() const { return dynamic_cast<TAccessibleEdit *>(widget()); }
    TAccessibleValue *Value() const { return dynamic_cast<TAccessibleValue *>(widget()); }
};

// The key that runs a control's press action, where it has one.
QStringList KeyBindings(const QWidget *widget, const QString &action) {
    const auto *keyed = dynamic_cast<const TAccessibleKey *>(widget);
    if (action != QAccessibleActionInterface::pressAction() || !keyed ||
        keyed->AccessibleKey().isEmpty())
        return {};
    // Portable text spells a key the same way whatever the platform and language, such as
    // "Ctrl+G".
    return {keyed->AccessibleKey().toString(QKeySequence::PortableText)};
}

// A link: pressed by a screen reader as by a click.
class TLinkAccessible final : public QAccessibleWidget {
public:
    explicit TLinkAccessible(QWidget *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override {
        // The cast is not checked: Factory makes this interface only for widgets that are a
        // TAccessibleLink.
        if (action == pressAction())
            dynamic_cast<TAccessibleLink *>(widget())->ActivateLink();
    }
    QStringList keyBindingsForAction(const QString &action) const override {
        return KeyBindings(widget(), action);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
};

// A button without the focus (a speed button): pressed as by a click, with
// the key that presses it.
class TPressableAccessible final : public QAccessibleWidget {
public:
    explicit TPressableAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override {
        // click() takes the button's usual way, so whatever is connected to its clicked signal
        // runs as for the mouse.
        if (action == pressAction() && widget()->isEnabled())
            static_cast<QAbstractButton *>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString &action) const override {
        return KeyBindings(widget(), action);
    }
};

// One hook for the whole process; null means that none is set.
TAccessibleEventHook eventHook = nullptr;

void Send(QAccessibleEvent &event) {
    if (eventHook)
        eventHook(&event);
    // Qt drops events while no assistive technology is active; the hook has had the event by then
    // in either case.
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    // Qt asks with the name of the object's class and then with each base class's name. The answer
    // depends on the object alone, so only the first of these calls is looked into.
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Both the Qt class and the marker are required: the interface works through the first, and an
    // ordinary list without the marker is left to Qt.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget);
        view && dynamic_cast<TAccessibleList *>(widget))
        return new TListAccessible(view);
    if (auto *edit = qobject_cast<QLineEdit *>(widget);
        edit && dynamic_cast<TAccessibleEdit *>(widget))
        return new TEditAccessible(edit);
    // Tested before the buttons, so a button that is marked as a link is presented as a link.
    if (dynamic_cast<TAccessibleLink *>(widget))
        return new TLinkAccessible(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget);
        button && dynamic_cast<TAccessiblePressable *>(widget))
        return new TPressableAccessible(button);
    // A group box whose controls carry its caption: a plain container,
    // named by its caption.
    if (dynamic_cast<TAccessibleCaptionGroup *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Client);
    // Null leaves the widget to the interfaces Qt has for it.
    return nullptr;
}

} // namespace

// Entering by keyboard selects the whole text; that selection lasts until
// the selection is anything else, which the next event finds.
void TAccessibleEdit::FollowEntrySelection(const QLineEdit *edit, const QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            entrySelection_ = true;
            // Returns before the check below, which would take the mark back at once where the
            // text is not selected yet.
            return;
        }
    }
    // With 5 of 8 characters selected the mark goes, and selecting all 8 by hand does not bring it
    // back; only another entry by keyboard does. An empty text has no selection, so it loses the
    // mark too.
    if (!edit->hasSelectedText() || edit->selectionLength() != edit->text().size())
        entrySelection_ = false;
}

void InstallAccessibility() {
    // A local static is initialised once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void NotifyTicked(QAbstractItemView *list, int row) {
    QAccessible::State changed;
    // In this event a flag says what changed, not its new value, so it is set for unticking too.
    // The new value comes from the item's state(), so the model must hold it before this is
    // called.
    changed.checked = true;
    QAccessibleStateChangeEvent event(list, changed);
    // The child index is the row, the same number that TListAccessible::child takes.
    event.setChild(row);
    Send(event);
}

void NotifyCurrentItemFocused(QAbstractItemView *list) {
    // The toolkit tells of the list's focus after its focus-in handler has
    // run; the item's focus follows it.
    QMetaObject::invokeMethod(
        list,
        [list] {
            // Checked when the queued call runs, since the focus or the current item may have
            // changed meanwhile. If the list is destroyed first, Qt drops the call.
            if (!list->hasFocus() || !list->currentIndex().isValid())
                return;
            QAccessibleEvent event(list, QAccessible::Focus);
            event.setChild(list->currentIndex().row());
            Send(event);
        },
        Qt::QueuedConnection);
}

void NotifyValueChanged(QWidget *field, std::int32_t value) {
    // The event carries the new value itself, so the hook can read it without asking the field.
    QAccessibleValueChangeEvent event(field, value);
    Send(event);
}

void SetAccessibleEventHookForTesting(TAccessibleEventHook hook) {
    // Replaces any earlier hook; null turns it off.
    eventHook = hook;
}

} // namespace toolkit
