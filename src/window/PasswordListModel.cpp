/*
 * Shows a growing password list to Qt views while keeping new rows hidden until they are
 * announced. Appended entries go straight into list_, and published_ marks how many of them views
 * may know about; index, rowCount, data and the type-ahead search stop at that mark. Publish
 * raises it to the list's count, and Clear empties the list and zeroes the mark within one model
 * reset.
 */
#include "window/PasswordListModel.h"

#include "runtime/Wipe.h"

#include <algorithm>

void TPasswordListModel::Publish() {
    const qsizetype count = list_.Count();
    // With 10 rows published and 10 held, the range below would run from 10 to 9, which
    // beginInsertRows does not accept.
    if (count <= published_)
        return;
    beginInsertRows({}, int(published_), int(count - 1));
    // Moved between the two calls, so views still get the old row count in beginInsertRows and the
    // new one in endInsertRows.
    published_ = count;
    endInsertRows();
}

void TPasswordListModel::Clear() {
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

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether `entry` starts with `folded` (a case-folded text), ignoring case
// as QString does.
bool StartsWithFolded(QByteArrayView entry, const QString &folded, bool foldedIsAscii) {
    const bool entryIsAscii =
        std::all_of(entry.begin(), entry.end(), [](char c) { return (unsigned char)(c) < 0x80; });
    if (entryIsAscii) {
        // An ASCII character folds to an ASCII one, so only an ASCII
        // text can match; no copy of the entry is made.
        if (!foldedIsAscii || entry.size() < folded.size())
            return false;
        for (qsizetype i = 0; i < folded.size(); ++i)
            if (AsciiLower(entry[i]) != char(folded[i].unicode()))
                return false;
        return true;
    }
    const runtime::TTransientText text(QString::fromUtf8(entry));
    return text.Text().startsWith(folded, Qt::CaseInsensitive);
}

} // namespace

QModelIndexList TPasswordListModel::match(const QModelIndex &start, int role, const QVariant &value,
                                          int hits, Qt::MatchFlags flags) const {
    // The flags must equal MatchStartsWith exactly: the loop below neither wraps round nor minds
    // case, so MatchWrap or MatchCaseSensitive goes to the base class.
    const bool typeAhead = role == Qt::DisplayRole && flags == Qt::MatchStartsWith &&
                           value.typeId() == QMetaType::QString && !start.parent().isValid() &&
                           start.column() == 0;
    if (!typeAhead)
        return QAbstractListModel::match(start, role, value, hits, flags);
    // Folded before the ASCII test: a typed Kelvin sign becomes a plain k and can still match
    // ASCII entries.
    const QString folded = value.toString().toCaseFolded();
    const bool foldedIsAscii =
        std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QModelIndexList found;
    for (int row = std::max(start.row(), 0); row < published_; ++row) {
        if (hits != -1 && found.size() >= hits)
            break;
        if (StartsWithFolded(list_.Utf8At(row), folded, foldedIsAscii))
            found.append(index(row));
    }
    return found;
}
