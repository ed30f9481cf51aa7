/*
 * Builds a list of tickable rows and tells screen readers of a tick when its state really changes.
 * Clicks, the space bar and SetChecked all change the item's check state, which raises
 * itemChanged; the handler compares that state with ticked_, the last one known for the row.
 * ticked_ holds one entry per row, in row order.
 */
#include "toolkit/CheckListBox.h"

#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace toolkit {

namespace {

// Tick boxes two pixels smaller than the rows they stand in, a pixel of air
// above and below each.
// It stands in front of the application's style, which it does not own.
class TTickBoxStyle final : public QProxyStyle {
public:
    TTickBoxStyle(int rowHeight, QObject *owner) : size_(rowHeight - 2) { setParent(owner); }
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        // At a row height of 17 the limit is 15: a 13-pixel box stays as it is, a 20-pixel one
        // shrinks to 15.
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return std::min(size_, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int size_;
};

} // namespace

TCheckListBox::TCheckListBox(const QStringList &items, int itemHeight, QWidget *parent)
    : QListWidget(parent) {
    InstallAccessibility();
    setStyle(new TTickBoxStyle(itemHeight, this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, itemHeight));
        ticked_.append(false);
    }
    // NoUpdate makes the first row current without selecting it.
    setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Connected after the rows are filled, so that building them announces nothing.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = row(item);
        const bool ticked = item->checkState() == Qt::Checked;
        // itemChanged also comes for changes such as a new text, which leave the tick as it was.
        if (index < 0 || index >= ticked_.size() || ticked_[index] == ticked)
            return;
        ticked_[index] = ticked;
        NotifyTicked(this, index);
    });
}

void TCheckListBox::focusInEvent(QFocusEvent *event) {
    QListWidget::focusInEvent(event);
    NotifyCurrentItemFocused(this);
}

bool TCheckListBox::Checked(int index) const {
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace toolkit
