#include "cli/ListFormat.h"

#include "cli/NameList.h"

#include <algorithm>

namespace {

// A field of a CSV or TSV record: quoted where it holds the separator, a
// quote or a line break, with its quotes doubled.
void AppendField(QByteArray &out, QByteArrayView field, char separator) {
    const auto needsQuotes = [separator](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
    };
    if (std::none_of(field.begin(), field.end(), needsQuotes)) {
        out.append(field);
        return;
    }
    out.append('"');
    for (const char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

// A JSON string: quotes, backslashes and control characters escaped, the
// rest (UTF-8) as it is.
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
    return std::nullopt;
}

bool IsTable(TListFormat format) {
    return format == TListFormat::Csv || format == TListFormat::Tsv;
}

TListRows::TListRows(TListFormat format, const TNameList *names, QByteArrayView start,
                     QByteArrayView lineEnd)
    : format_(format), names_(names), start_(start.toByteArray()),
      // RFC 4180's records end with CR LF, whatever the lines do.
      lineEnd_(IsTable(format) ? QByteArrayLiteral("\r\n") : lineEnd.toByteArray()),
      separator_(format == TListFormat::Tsv ? '\t' : ',') {}

QByteArray TListRows::Start() const {
    QByteArray start = start_;
    if (IsTable(format_) && names_)
        start.append("name").append(separator_).append("password").append(lineEnd_);
    if (format_ == TListFormat::Json)
        start.append('[').append(lineEnd_);
    return start;
}

QByteArray TListRows::End() const {
    if (format_ == TListFormat::Json)
        return lineEnd_ + ']' + lineEnd_;
    return {};
}

QByteArrayView TListRows::Name() const {
    return names_ ? names_->At(row_) : QByteArrayView();
}

qsizetype TListRows::Bound(QByteArrayView password) const {
    // Every byte escaped or doubled at worst (six for a control character
    // in JSON), and the row's own punctuation.
    return 6 * Name().size() + 2 * password.size() + lineEnd_.size() + 40;
}

void TListRows::Append(QByteArray &out, QByteArrayView password) {
    switch (format_) {
    case TListFormat::Lines:
        out.append(password).append(lineEnd_);
        break;
    case TListFormat::Csv:
    case TListFormat::Tsv:
        if (names_) {
            AppendField(out, Name(), separator_);
            out.append(separator_);
        }
        AppendField(out, password, separator_);
        out.append(lineEnd_);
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
    }
    ++row_;
}
