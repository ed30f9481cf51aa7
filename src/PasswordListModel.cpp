/*
 * Shows views the first published_ entries of list_; later ones stay hidden until Publish
 * announces them in one insertion.
 */
#include "PasswordListModel.h"

void TPasswordListModel::Publish() {
    const qsizetype count = list_.Count();
    // With 5 entries and 5 published, the insertion would otherwise run from row 5 to row 4.
    if (count <= published_)
        return;
    beginInsertRows({}, int(published_), int(count - 1));
    published_ = count;
    endInsertRows();
}

void TPasswordListModel::Clear() {
    // The list is emptied inside the reset, so views drop their old indexes along with the
    // entries.
    beginResetModel();
    list_.Clear();
    published_ = 0;
    endResetModel();
}

QModelIndex TPasswordListModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= published_)
        return {};
    return createIndex(row, 0);
}

int TPasswordListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(published_);
}

QVariant TPasswordListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= published_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return list_.At(index.row());
    return {};
}
