/*
 * Turns passwords, beside account names where there are any, into the bytes of a text list. A
 * caller writes Start(), then one Append() for every password in order, then End(); Bound() tells
 * how much room the coming row may take. Only row_ changes along the way: it picks the name and
 * decides whether a JSON comma is due, so an extra or missing Append() would pair later passwords
 * with the wrong names.
 */
#include "cli/ListFormat.h"

#include "cli/NameList.h"
#include "storage/ListFile.h"

#include <algorithm>
#include <numeric>

namespace {

// A field of a CSV record: quoted where it holds a comma, a quote or a
// line break, with its quotes doubled.
bool NeedsQuotes(QByteArrayView field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void AppendCsvField(QByteArray &out, QByteArrayView field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append('"');
    for (const char c : field) {
        if (c == '"')
            out.append('"');
        // The field a"b,c comes out as "a""b,c".
        out.append(c);
    }
    out.append('"');
}

qsizetype CsvFieldBytes(QByteArrayView field) {
    // Must agree with AppendCsvField: a"b has 3 bytes and takes 3 + 2 + 1 = 6.
    return NeedsQuotes(field) ? field.size() + 2 + field.count('"') : field.size();
}

// A JSON string's bytes between its quotes: quotes, backslashes and control
// characters escaped, the rest (UTF-8) as it is.
qsizetype JsonEscapeBytes(char c) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
    // and would pass for control characters. AppendJsonString needs it for the same reason, and
    // its escapes must keep to these lengths.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '\t')
        return 2;
    return byte < 0x20 ? 6 : 1;
}

void AppendJsonString(QByteArray &out, QByteArrayView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (c == '\t') {
            out.append("\\t");
        } else if (byte < 0x20) {
            out.append("\\u00").append(kHex[byte >> 4]).append(kHex[byte & 0xF]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

qsizetype JsonStringBytes(QByteArrayView text) {
    // The sum starts at 2 for the enclosing quotes.
    return std::accumulate(text.begin(), text.end(), qsizetype(2),
                           [](qsizetype bytes, char c) { return bytes + JsonEscapeBytes(c); });
}

} // namespace

std::optional<TListFormat> ListFormatNamed(QStringView name) {
    if (name == u"lines")
        return TListFormat::Lines;
    if (name == u"csv")
        return TListFormat::Csv;
    if (name == u"tsv")
        return TListFormat::Tsv;
    if (name == u"json")
        return TListFormat::Json;
    if (name == u"xlsx")
        return TListFormat::Xlsx;
    return std::nullopt;
}

bool IsTable(TListFormat format) {
    return format == TListFormat::Csv || format == TListFormat::Tsv;
}

bool IsText(TListFormat format) {
    return format != TListFormat::Xlsx;
}

// The start and the line end are copied, so their views need not outlast this call; the names are
// only pointed to and must outlive the object.
TListRows::TListRows(TListFormat format, const TNameList *names, QByteArrayView start,
                     QByteArrayView lineEnd)
    : format_(format), names_(names), start_(start.toByteArray()),
      // RFC 4180's records end with CR LF, whatever the lines do.
      lineEnd_(IsTable(format) ? kListLineEnd.toByteArray() : lineEnd.toByteArray()),
      separator_(format == TListFormat::Tsv ? '\t' : ',') {
    Q_ASSERT(IsText(format));
}

QByteArray TListRows::Start() const {
    QByteArray start = start_;
    if (IsTable(format_) && names_)
        start.append("name").append(separator_).append("password").append(lineEnd_);
    if (format_ == TListFormat::Json)
        start.append('[').append(lineEnd_);
    return start;
}

// A JSON row is written without a line end, as Append puts the comma and the break before the next
// one; the break after the last row therefore comes from here.
QByteArray TListRows::End() const {
    if (format_ == TListFormat::Json)
        return lineEnd_ + ']' + lineEnd_;
    return {};
}

QByteArrayView TListRows::Name() const {
    return names_ ? names_->At(row_) : QByteArrayView();
}

// An upper bound, not an exact size: without names, CSV and TSV still count a separator that is
// not written. It looks at the current row's name, so it must be called before that row's
// Append().
qsizetype TListRows::Bound(QByteArrayView password) const {
    const QByteArrayView name = Name();
    switch (format_) {
    case TListFormat::Lines:
        return password.size() + lineEnd_.size();
    case TListFormat::Csv:
        return CsvFieldBytes(name) + 1 + CsvFieldBytes(password) + lineEnd_.size();
    case TListFormat::Tsv:
        return name.size() + 1 + password.size() + lineEnd_.size();
    // With names the fixed bytes come to 27, within the 32 allowed: a comma, 2 spaces, 9 for the
    // name's key and its brace, 14 for the password's key, and the closing brace.
    case TListFormat::Json:
        // The row's punctuation, a name's key and the quoted strings.
        return JsonStringBytes(name) + JsonStringBytes(password) + lineEnd_.size() + 32;
    case TListFormat::Xlsx: // its rows are TSheetRows
        break;
    }
    return 0;
}

void TListRows::Append(QByteArray &out, QByteArrayView password) {
    switch (format_) {
    case TListFormat::Lines:
        out.append(password).append(lineEnd_);
        break;
    case TListFormat::Csv:
        if (names_) {
            AppendCsvField(out, Name());
            out.append(',');
        }
        AppendCsvField(out, password);
        out.append(lineEnd_);
        break;
    case TListFormat::Tsv:
        if (names_)
            out.append(Name()).append('\t');
        out.append(password).append(lineEnd_);
        break;
    case TListFormat::Json:
        if (row_ > 0)
            out.append(',').append(lineEnd_);
        out.append("  ");
        if (names_) {
            out.append("{\"name\": ");
            AppendJsonString(out, Name());
            out.append(", \"password\": ");
            AppendJsonString(out, password);
            out.append('}');
        } else {
            AppendJsonString(out, password);
        }
        break;
    case TListFormat::Xlsx:
        break;
    }
    ++row_;
}
