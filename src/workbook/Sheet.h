#pragma once

// The texts of a workbook of one sheet whose cells are all text (Office
// Open XML, ECMA-376's SpreadsheetML, as spreadsheet programs write it):
// the package's parts around the sheet, the sheet's start with its header
// row and its end, and its rows, made a cell at a time. Every cell is an
// inline string formatted as text ("@"), so that no program reads a number,
// a date, a truth value or a formula into it, and one edited stays text.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <utility>
#include <vector>

namespace workbook {

// The most rows a sheet holds, its header among them, and the most UTF-16
// units a cell's text holds.
inline constexpr std::int64_t kSheetRows = 1'048'576;
inline constexpr std::int64_t kCellUnits = 32'767;

// The sheet's place in the package.
inline constexpr QByteArrayView kSheetPart = "xl/worksheets/sheet1.xml";

// The parts that go with the sheet, by name: the content types, the
// relationships, the workbook and its styles.
std::vector<std::pair<QByteArray, QByteArray>> PackageParts();

// A column: its title in the header row and how many characters wide it is.
struct TSheetColumn {
    QByteArray title;
    int width = 0;
};

// The sheet's start: its view with the header row frozen above the rest,
// its columns (formatted as text), and the header row.
QByteArray SheetStart(const std::vector<TSheetColumn> &columns);
// The sheet's end, after the last row.
QByteArrayView SheetEnd();

// A row of cells: RowStart, a TextCell for each, RowEnd.
void AppendRowStart(QByteArray &out);
void AppendRowEnd(QByteArray &out);
// A cell holding UTF-8 text as it is: XML's characters escaped, and the
// underscores that spreadsheet programs would take for the start of a
// character's escape ("_x0041_"); leading and trailing spaces and tabs kept.
void AppendTextCell(QByteArray &out, QByteArrayView text);
// The bytes that each of them appends: exactly, and for a text of `size`
// bytes at the most.
qsizetype RowBytes();
qsizetype TextCellBytes(QByteArrayView text);
qsizetype TextCellMostBytes(qsizetype size);

// How many characters wide UTF-8 text shows: the wide characters of East
// Asian scripts (kana, kanji, hangul, full-width forms) count two.
int TextWidth(QByteArrayView text);

} // namespace workbook
