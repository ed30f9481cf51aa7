#pragma once

// How sortena-cli lays out its passwords (--format): one a line, or a
// table that a directory, a spreadsheet or a script imports (CSV, TSV,
// JSON, a workbook), paired with account names where they are given.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

class TNameList;

enum class TListFormat { Lines, Csv, Tsv, Json, Xlsx };

// The format of a --format value: lines, csv, tsv, json or xlsx.
std::optional<TListFormat> ListFormatNamed(QStringView name);

// Whether the format is a table of fields (CSV, TSV), which carries a
// byte-order mark where asked (--bom, and always on Windows) and ends its
// records with CR LF.
bool IsTable(TListFormat format);

// Whether the format is text (all but the workbook).
bool IsText(TListFormat format);

// The rows of one text output, made one password at a time in order, each
// with the name of its line (where there are names); the start and the end
// go around them. A row type for TPasswordList::AppendRows.
//
//   lines  every password, then the line end
//   csv    name,password (a header first where there are names), RFC 4180:
//          a field with a comma, a quote, CR or LF quoted, its quotes doubled
//   tsv    the same with tabs, as IANA's text/tab-separated-values has it:
//          no field quoted (no name holds a tab or a line break, and
//          passwords are printable ASCII)
//   json   an array of strings, or of {"name": ..., "password": ...}
// (The workbook's rows are TSheetRows.)
class TListRows {
public:
    // `start` comes before everything (a byte-order mark, the system's text
    // mark); `lineEnd` ends the lines of the lines and JSON formats.
    TListRows(TListFormat format, const TNameList *names, QByteArrayView start,
              QByteArrayView lineEnd);

    QByteArray Start() const;
    QByteArray End() const;
    qsizetype Bound(QByteArrayView password) const;
    void Append(QByteArray &out, QByteArrayView password);

private:
    QByteArrayView Name() const;

    TListFormat format_;
    const TNameList *names_;
    QByteArray start_;
    QByteArray lineEnd_;
    char separator_;
    std::int64_t row_ = 0;
};
