#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

class TNameList;

// The rows of --format xlsx: a sheet (workbook/Sheet.h) whose header row
// names its columns, "name" and "password" (or "password" alone without
// names), frozen above a row for each password, beside the name of its
// line where there are names. The columns are as wide as their longest
// text. A row type for TPasswordList::AppendRows.
class TSheetRows {
public:
    // `longestPassword`: the most characters a password of the run has.
    TSheetRows(const TNameList *names, std::int32_t longestPassword);

    QByteArray Start() const;
    QByteArray End() const;
    qsizetype Bound(QByteArrayView password) const;
    void Append(QByteArray &out, QByteArrayView password);

    // The most bytes the whole sheet takes with `count` rows.
    std::uint64_t MostBytes(std::int64_t count) const;

private:
    const TNameList *names_;
    std::int32_t longestPassword_;
    // The widest name, in characters, and the bytes of the largest name cell.
    int nameWidth_ = 0;
    qsizetype mostNameCell_ = 0;
    std::int64_t row_ = 0;
};
