#include "toolkit/ListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace toolkit {

namespace {

constexpr qint64 kTypeAheadMs = 500;

// Every entry is one line of the same height.
class TFixedHeightDelegate final : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

    // As the style paints an entry, with one saving: a long entry of
    // printable ASCII is laid out only as far as it can show in the view.
    // Laying out a whole 128-character entry costs far more than drawing
    // the characters on screen, and what is on screen does not change.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
        if (view && item.rect.width() > 0) {
            // Characters that reach past the view's right edge, whatever
            // they are; a few more for kerning and the style's margins.
            const int shown = view->viewport()->width() - item.rect.left();
            const qsizetype most =
                qsizetype(std::max(shown, 0) / NarrowestAdvance(item.font, item.fontMetrics)) + 8;
            const QString &text = item.text;
            if (text.size() > most &&
                std::all_of(text.cbegin(), text.cbegin() + most,
                            [](QChar ch) { return ch.unicode() >= 0x20 && ch.unicode() <= 0x7E; }))
                item.text.truncate(most);
        }
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

private:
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

    int height_;
    mutable int narrowest_ = 0;
    mutable QFont narrowestFont_;
    mutable qreal narrowestDpi_ = 0;
};

} // namespace

TListBox::TListBox(int itemHeight, QWidget *parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    const QPersistentModelIndex before = currentIndex();
    const int selectedBefore = SelectedRow();
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!currentIndex().isValid() && model() && model()->rowCount(rootIndex()) > 0) {
            // With no current entry the view would go to the first entry
            // for every key. Home and End go to their ends, the page keys
            // move from the first entry in view.
            const int last = model()->rowCount(rootIndex()) - 1;
            if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
                setCurrentIndex(
                    model()->index(event->key() == Qt::Key_Home ? 0 : last, 0, rootIndex()));
                scrollTo(currentIndex());
                emit Click();
                return;
            }
            QModelIndex top = indexAt(QPoint(1, 1));
            if (!top.isValid())
                top = model()->index(0, 0, rootIndex());
            selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        QListView::keyPressEvent(event);
        // A key that lands on the entry that was already current (Home on
        // the first one) still selects it.
        if (currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        if (currentIndex() != before || SelectedRow() != selectedBefore)
            emit Click();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void TListBox::keyboardSearch(const QString &search) {
    if (!model() || search.isEmpty())
        return;
    if (!sinceLastKey_.isValid() || sinceLastKey_.elapsed() >= kTypeAheadMs)
        typed_.clear();
    sinceLastKey_.start();
    typed_ += search;

    const int rows = model()->rowCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (index.data(Qt::DisplayRole).toString().startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            emit Click();
            return;
        }
    }
}

} // namespace toolkit
