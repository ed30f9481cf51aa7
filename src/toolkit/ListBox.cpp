#include "toolkit/ListBox.h"

#include "runtime/Wipe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>

namespace toolkit {

namespace {

constexpr qint64 kTypeAheadMs = 500;

// A model with one entry that has nothing in any role.
class TBlankModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};

// Every entry is one line of the same height. An entry's text, which may be
// a password, is made by the model for each paint; the delegate keeps the
// only copy of it, shows the style a view of it and wipes it when done.
class TFixedHeightDelegate final : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent), blank_(this), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        const runtime::TTransientText text(TakeText(item, index));
        item.text = text.View(text.Text().size());
        const QSize size =
            StyleOf(option)->sizeFromContents(QStyle::CT_ItemViewItem, &item, {}, option.widget);
        item.text.clear();
        return {size.width(), height_};
    }

    // As the style paints an entry, with one saving: a long entry of
    // printable ASCII is laid out only as far as it can show in the view.
    // Laying out a whole 128-character entry costs far more than drawing
    // the characters on screen, and what is on screen does not change.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        const runtime::TTransientText text(TakeText(item, index));
        qsizetype shown = text.Text().size();
        const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
        if (view && item.rect.width() > 0) {
            // Characters that reach past the view's right edge, whatever
            // they are; a few more for kerning and the style's margins.
            const int room = view->viewport()->width() - item.rect.left();
            const qsizetype most =
                qsizetype(std::max(room, 0) / NarrowestAdvance(item.font, item.fontMetrics)) + 8;
            const QString &all = text.Text();
            if (all.size() > most && std::all_of(all.cbegin(), all.cbegin() + most, [](QChar ch) {
                    return ch.unicode() >= 0x20 && ch.unicode() <= 0x7E;
                }))
                shown = most;
        }
        item.text = text.View(shown);
        // The entry with the focus shows it, however the focus came.
        if (item.state & QStyle::State_HasFocus)
            item.state |= QStyle::State_KeyboardFocusChange;
        StyleOf(option)->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
        item.text.clear();
    }

private:
    // The style option of an entry, its text taken out of it: the caller
    // has the only copy. The base class keeps what it last read from the
    // model until its next read, so it reads the blank entry once more.
    QString TakeText(QStyleOptionViewItem &item, const QModelIndex &index) const {
        initStyleOption(&item, index);
        QStyleOptionViewItem blank;
        initStyleOption(&blank, blank_.index(0));
        return std::move(item.text);
    }

    static QStyle *StyleOf(const QStyleOptionViewItem &option) {
        return option.widget ? option.widget->style() : QApplication::style();
    }

    // The narrowest advance of a printable ASCII character in the font, at
    // least one pixel; remembered for the last font asked about.
    int NarrowestAdvance(const QFont &font, const QFontMetrics &metrics) const {
        if (narrowest_ == 0 || narrowestFont_ != font || narrowestDpi_ != metrics.fontDpi()) {
            int narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
            for (char16_t ch = 0x21; ch <= 0x7E; ++ch)
                narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(ch)));
            narrowest_ = std::max(narrowest, 1);
            narrowestFont_ = font;
            narrowestDpi_ = metrics.fontDpi();
        }
        return narrowest_;
    }

    TBlankModel blank_;
    int height_;
    mutable int narrowest_ = 0;
    mutable QFont narrowestFont_;
    mutable qreal narrowestDpi_ = 0;
};

// The keys that move through a list box's entries.
bool MovesThroughEntries(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
           key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

TListBox::TListBox(int itemHeight, QWidget *parent) : QListView(parent), itemHeight_(itemHeight) {
    InstallAccessibility();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TFixedHeightDelegate(itemHeight, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TListBox::SelectedRow() const {
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// The current entry is always the selected one: moving with the keyboard
// selects as it moves, as in a plain list box.
QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const {
    if (index.isValid())
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return QListView::selectionCommand(index, event);
}

void TListBox::mousePressEvent(QMouseEvent *event) {
    const bool onEntry = indexAt(event->position().toPoint()).isValid();
    const int before = SelectedRow();
    QListView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && (onEntry || SelectedRow() != before))
        emit Click();
}

void TListBox::mouseMoveEvent(QMouseEvent *event) {
    const int before = SelectedRow();
    QListView::mouseMoveEvent(event);
    if (SelectedRow() != before)
        emit Click(); // dragged onto another entry
}

void TListBox::keyPressEvent(QKeyEvent *event) {
    // A list box has no copy of its own; the key goes on to the window.
    if (event->matches(QKeySequence::Copy)) {
        event->ignore();
        return;
    }
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (!MovesThroughEntries(event->key()) || rows == 0) {
        QListView::keyPressEvent(event);
        return;
    }
    const QPersistentModelIndex before = currentIndex();
    const int selectedBefore = SelectedRow();
    if (selectedBefore < 0) {
        SelectFirst(event, rows);
        return;
    }
    QListView::keyPressEvent(event);
    // A key that lands on the entry that was already current (Home on the
    // first one) still selects it.
    if (currentIndex().isValid() && !selectionModel()->isSelected(currentIndex())) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        SelectedInPlace(before);
    }
    if (currentIndex() != before || SelectedRow() != selectedBefore)
        emit Click();
}

// Nothing selected: the first key selects from the entry that has the focus
// (the first one where none has), as a list box does.
void TListBox::SelectFirst(QKeyEvent *event, int rows) {
    const QPersistentModelIndex before = currentIndex();
    QModelIndex focused = currentIndex();
    if (!focused.isValid()) {
        focused = indexAt(QPoint(1, 1));
        if (!focused.isValid())
            focused = model()->index(0, 0, rootIndex());
    }
    QModelIndex target;
    switch (event->key()) {
    case Qt::Key_Home:
        target = model()->index(0, 0, rootIndex());
        break;
    case Qt::Key_End:
        target = model()->index(rows - 1, 0, rootIndex());
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A page on from the focused entry, as with one selected.
        selectionModel()->setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
        QListView::keyPressEvent(event);
        target = currentIndex();
        break;
    default:
        target = focused; // the arrows select the focused entry itself
        break;
    }
    setCurrentIndex(target);
    selectionModel()->select(target,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
    SelectedInPlace(before);
    emit Click();
}

// An entry that a key selected where it stood (the first Down on a new
// list) is told to screen readers as the item with the focus, as a move to
// another entry is told by the view.
void TListBox::SelectedInPlace(const QPersistentModelIndex &before) {
    if (currentIndex() == before)
        NotifyCurrentItemFocused(this);
}

// Entering the list tells its selected entry; with none selected, the list
// alone has the focus until a key selects one.
void TListBox::focusInEvent(QFocusEvent *event) {
    QListView::focusInEvent(event);
    if (currentIndex().isValid() && SelectedRow() == currentIndex().row())
        NotifyCurrentItemFocused(this);
}

void TListBox::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    // An empty list shows that it has the focus where its first entry would
    // be; entries show it on the current one.
    if (!hasFocus() || (model() && model()->rowCount(rootIndex()) > 0))
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Shown whether the focus came by keyboard or not, as a list box shows it.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.rect = QRect(0, 0, viewport()->width(), itemHeight_);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TListBox::keyboardSearch(const QString &search) {
    if (!model() || search.isEmpty())
        return;
    if (!sinceLastKey_.isValid() || sinceLastKey_.elapsed() >= kTypeAheadMs) {
        runtime::WipeUnshared(typed_); // the start of an entry, perhaps a password
        typed_.clear();
    }
    sinceLastKey_.start();
    typed_ += search;

    // The model answers from its own entries (a model of secrets can
    // compare without making copies of them).
    const QModelIndexList found = model()->match(model()->index(0, 0, rootIndex()), Qt::DisplayRole,
                                                 typed_, 1, Qt::MatchStartsWith);
    if (!found.isEmpty()) {
        setCurrentIndex(found.front());
        emit Click();
    }
}

} // namespace toolkit
