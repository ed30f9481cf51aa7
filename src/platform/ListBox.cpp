#include "platform/ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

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

private:
    int height_;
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

} // namespace platform
