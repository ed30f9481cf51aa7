#pragma once

#include "storage/PasswordList.h"

#include <QAbstractListModel>

// The password list as a model for the list view. A generation appends to
// it as its destination; the rows appended are announced to views in one
// batch by Publish(), which the window calls when the run has ended (also
// when it ended with an exception), before anything can redraw.
class TPasswordListModel final : public QAbstractListModel, public TPasswordDestination {
    Q_OBJECT

public:
    explicit TPasswordListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The entries held, announced or not.
    qsizetype Count() const override { return list_.Count(); }
    void Append(QStringView password) override { list_.Append(password); }
    void AppendAscii(std::string_view password) override { list_.AppendAscii(password); }
    void Expect(qsizetype entries, qsizetype characters) override {
        list_.Expect(entries, characters);
    }

    // Announces the entries appended since the last call.
    void Publish();
    // Removes every entry.
    void Clear();

    const TPasswordList &List() const { return list_; }

    // The view lays out every row of a new list and asks for each one's
    // index, so that answer takes no further virtual calls.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    // The entry's text, a copy that the caller should wipe when done.
    QVariant data(const QModelIndex &index, int role) const override;
    // The list box's type-ahead (the first entry that starts with a text,
    // ignoring case), answered from the list's own bytes without a copy of
    // any entry; other searches as any model answers them.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    TPasswordList list_;
    qsizetype published_ = 0;
};
