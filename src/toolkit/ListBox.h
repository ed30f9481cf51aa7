#pragma once

#include "toolkit/Accessibility.h"

#include <QElapsedTimer>
#include <QListView>

namespace toolkit {

// A single-selection list whose Click signal follows every change of the
// selection made by the user (a click on an entry; the arrow, page, Home and
// End keys; type-ahead) and never a change made by the program. Type-ahead
// collects the characters typed less than 500 ms apart and selects the first
// entry that begins with them, ignoring case. With no entry selected, the
// first arrow, page, Home or End key selects from the entry that has the
// focus (Down on a new list selects the first entry). The focus shows, also
// on an empty list; entries are cut at the edge, not shortened with "…".
class TListBox : public QListView, public TAccessibleList {
    Q_OBJECT

public:
    TListBox(int itemHeight, QWidget *parent);

    // The selected entry's row, or -1.
    int SelectedRow() const;

    void keyboardSearch(const QString &search) override;

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void SelectFirst(QKeyEvent *event, int rows);
    void SelectedInPlace(const QPersistentModelIndex &before);

    int itemHeight_;
    QString typed_;
    QElapsedTimer sinceLastKey_;
};

} // namespace toolkit
