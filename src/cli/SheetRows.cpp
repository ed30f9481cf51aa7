/*
 * Lays out the passwords as the XML rows of a worksheet, optionally beside names. The constructor
 * measures all names once, because the column widths stand in the sheet's start, before any row.
 * After that come Start, one Append for each password in order, and End; the row counter pairs
 * each password with its name. The list of names is not owned and must outlive this object.
 */
#include "cli/SheetRows.h"

#include "cli/NameList.h"
#include "workbook/Sheet.h"

#include <algorithm>

namespace {

constexpr QByteArrayView kName = "name";
constexpr QByteArrayView kPassword = "password";

// Excel's widest column, in characters.
constexpr int kMostWidth = 255;

// A column wide enough for its title and its longest text, with a margin.
int ColumnWidth(QByteArrayView title, int longest) {
    // For "password" (8 characters), a longest text of 5 gives 10, one of 20 gives 22, and one of
    // 300 is held at 255.
    return std::min(std::max(int(title.size()), longest) + 2, kMostWidth);
}

} // namespace

TSheetRows::TSheetRows(const TNameList *names, std::int32_t longestPassword)
    : names_(names), longestPassword_(longestPassword) {
    if (!names_)
        return;
    for (std::int64_t i = 0; i < names_->Count(); ++i) {
        const QByteArrayView name = names_->At(i);
        nameWidth_ = std::max(nameWidth_, workbook::TextWidth(name));
        mostNameCell_ = std::max(mostNameCell_, workbook::TextCellBytes(name));
    }
}

QByteArray TSheetRows::Start() const {
    std::vector<workbook::TSheetColumn> columns;
    if (names_)
        columns.push_back({kName.toByteArray(), ColumnWidth(kName, nameWidth_)});
    columns.push_back({kPassword.toByteArray(), ColumnWidth(kPassword, longestPassword_)});
    return workbook::SheetStart(columns);
}

QByteArray TSheetRows::End() const {
    return workbook::SheetEnd().toByteArray();
}

qsizetype TSheetRows::Bound(QByteArrayView password) const {
    // The largest name's cell, worked out once, for every row.
    return workbook::RowBytes() + mostNameCell_ + workbook::TextCellMostBytes(password.size());
}

// Needs a name at row_ where there are names, so no more rows may be appended than the list has.
void TSheetRows::Append(QByteArray &out, QByteArrayView password) {
    workbook::AppendRowStart(out);
    if (names_)
        workbook::AppendTextCell(out, names_->At(row_));
    workbook::AppendTextCell(out, password);
    workbook::AppendRowEnd(out);
    ++row_;
}

std::uint64_t TSheetRows::MostBytes(std::int64_t count) const {
    // Every row is counted as if it had both the largest name and the longest password, so the sum
    // is an upper bound, not the exact size.
    const auto row = std::uint64_t(workbook::RowBytes() + mostNameCell_ +
                                   workbook::TextCellMostBytes(longestPassword_));
    return std::uint64_t(Start().size()) + std::uint64_t(count) * row +
           std::uint64_t(workbook::SheetEnd().size());
}
