#include "runtime/IniText.h"

#include "runtime/CodePage.h"

#include <QStringDecoder>

namespace runtime {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16Mark("\xFF\xFE");
using ini::EncodingOf;
using ini::TEncoding;

// The text of a line, keeping a U+FEFF at its start: the file's byte-order
// mark is skipped before lines are split, and one at the start of a name or
// value belongs to it.
QString Decode(TEncoding encoding, QByteArrayView bytes) {
    switch (encoding) {
    case TEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
            .decode(bytes);
    case TEncoding::Utf16:
        return QString(reinterpret_cast<const QChar *>(bytes.data()), bytes.size() / 2);
    default:
        return DecodeCodePage(unsigned(encoding), bytes);
    }
}

// The text's bytes in the file's encoding, or none when the encoding cannot
// hold one of its characters.
std::optional<QByteArray> Encode(TEncoding encoding, QStringView text) {
    switch (encoding) {
    case TEncoding::Utf8:
        return text.toUtf8();
    case TEncoding::Utf16: {
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (const QChar ch : text)
            bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        return bytes;
    }
    default:
        return EncodeCodePage(unsigned(encoding), text);
    }
}

// One line of the file: where its bytes begin and end (without the line
// break) and where the next line starts.
struct TLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
    TLineKind kind = TLineKind::Other;
    QStringView name;  // the section's or the key's name, trimmed
    QStringView value; // the key's value, trimmed
};

QStringView Trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

TParsedLine Parse(QStringView line) {
    const QStringView text = Trimmed(line);
    if (text.startsWith(u'[')) {
        QStringView name = text.sliced(1);
        if (const qsizetype close = name.indexOf(u']'); close >= 0)
            name = name.first(close);
        return {TLineKind::Section, Trimmed(name), {}};
    }
    if (const qsizetype equals = text.indexOf(u'='); equals >= 0)
        return {TLineKind::Key, Trimmed(text.first(equals)), Trimmed(text.sliced(equals + 1))};
    return {};
}

bool NameEquals(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's bytes seen as lines in its encoding.
class TIniText {
public:
    explicit TIniText(QByteArrayView content) : content_(content), encoding_(EncodingOf(content)) {
        unit_ = encoding_ == TEncoding::Utf16 ? 2 : 1;
        if (encoding_ == TEncoding::Utf16)
            start_ = kUtf16Mark.size();
        else if (content.startsWith(kUtf8Mark))
            start_ = kUtf8Mark.size();
    }

    TEncoding Encoding() const { return encoding_; }
    QByteArrayView Content() const { return content_; }
    // Where the lines start, after a byte-order mark.
    qsizetype Start() const { return start_; }

    // Calls `visit(line)` for each line until it returns false.
    template <class Visit> void ForEachLine(Visit &&visit) const {
        qsizetype pos = start_;
        while (pos + unit_ <= content_.size()) {
            const qsizetype newline = FindUnit(pos, '\n');
            TLine line;
            line.begin = pos;
            line.end = newline < 0 ? LastUnitEnd() : newline;
            line.next = newline < 0 ? content_.size() : newline + unit_;
            if (line.end - line.begin >= unit_ && IsUnit(line.end - unit_, '\r'))
                line.end -= unit_;
            if (!visit(static_cast<const TLine &>(line)))
                return;
            pos = line.next;
        }
    }

    QString Text(const TLine &line) const {
        return Decode(encoding_, content_.sliced(line.begin, line.end - line.begin));
    }

    // Whether the line may start a section: its first character after
    // spaces and tabs is '['. Nothing is decoded: in every encoding read
    // here, a space, a tab or a line break is never part of another
    // character, so the byte after them starts one.
    bool MayBeSection(const TLine &line) const {
        qsizetype pos = line.begin;
        while (pos + unit_ <= line.end && (IsUnit(pos, ' ') || IsUnit(pos, '\t')))
            pos += unit_;
        return pos + unit_ <= line.end && IsUnit(pos, '[');
    }

    // The line break that new lines get: CR LF where the file has one,
    // otherwise the system's.
    QString LineBreak() const {
        for (qsizetype pos = start_; pos + 2 * unit_ <= content_.size(); pos += unit_)
            if (IsUnit(pos, '\r') && IsUnit(pos + unit_, '\n'))
                return QStringLiteral("\r\n");
        return SystemLineBreak().toString();
    }

    // Whether the text up to `end` ends with a line break (or is empty).
    bool EndsLine(qsizetype end) const { return end <= start_ || IsUnit(end - unit_, '\n'); }
    bool EndsWithCr(qsizetype end) const { return end > start_ && IsUnit(end - unit_, '\r'); }
    // Whether the text up to `end` ends in half a UTF-16 unit (a file cut
    // short).
    bool EndsInHalfUnit(qsizetype end) const { return unit_ == 2 && (end - start_) % 2 == 1; }

private:
    bool IsUnit(qsizetype pos, char ascii) const {
        if (content_[pos] != ascii)
            return false;
        return unit_ == 1 || content_[pos + 1] == '\0';
    }
    qsizetype FindUnit(qsizetype from, char ascii) const {
        if (unit_ == 1) {
            const qsizetype found = QByteArrayView(content_).sliced(from).indexOf(ascii);
            return found < 0 ? -1 : from + found;
        }
        for (qsizetype pos = from; pos + unit_ <= content_.size(); pos += unit_)
            if (IsUnit(pos, ascii))
                return pos;
        return -1;
    }
    // The end of the last whole unit (a UTF-16 text may end in half a one).
    qsizetype LastUnitEnd() const { return start_ + (content_.size() - start_) / unit_ * unit_; }

    QByteArrayView content_;
    TEncoding encoding_;
    qsizetype unit_ = 1;
    qsizetype start_ = 0;
};

// Where a key's line is in the first section of its name, or where a new
// one goes.
struct TKeyLines {
    bool sectionFound = false;
    std::optional<TLine> keyLine;
    TLine lastInSection; // the section's header or its last non-blank line
};

TKeyLines FindKeyLines(const TIniText &text, QStringView section, QStringView key) {
    TKeyLines found;
    bool inSection = false;
    text.ForEachLine([&](const TLine &line) {
        const QString lineText = text.Text(line);
        const TParsedLine parsed = Parse(lineText);
        if (parsed.kind == TLineKind::Section) {
            if (inSection)
                return false;
            inSection = !found.sectionFound && NameEquals(parsed.name, section);
            found.sectionFound = found.sectionFound || inSection;
            if (inSection)
                found.lastInSection = line;
            return true;
        }
        if (!inSection)
            return true;
        if (parsed.kind == TLineKind::Key && NameEquals(parsed.name, key)) {
            found.keyLine = line;
            return false;
        }
        if (!Trimmed(lineText).isEmpty())
            found.lastInSection = line;
        return true;
    });
    return found;
}

} // namespace

namespace ini {

TEncoding EncodingOf(QByteArrayView content) {
    if (content.startsWith(kUtf16Mark))
        return TEncoding::Utf16;
    if (content.startsWith(kUtf8Mark))
        return TEncoding::Utf8;
    return TEncoding(PlainTextCodePage(content));
}

QList<std::optional<QString>> Lookup(QByteArrayView content, QStringView section,
                                     const QList<QStringView> &keys) {
    QList<std::optional<QString>> found(keys.size());
    qsizetype missing = keys.size();
    bool inSection = false;
    bool sectionSeen = false;
    const TIniText text(content);
    text.ForEachLine([&](const TLine &line) {
        // Outside the section only a section's start matters, and the
        // lines of other sections are not decoded.
        if (!inSection && (sectionSeen || !text.MayBeSection(line)))
            return true;
        QString lineText = text.Text(line);
        const TParsedLine parsed = Parse(lineText);
        if (parsed.kind == TLineKind::Section) {
            if (inSection)
                return false; // past the end of the first section of that name
            inSection = NameEquals(parsed.name, section);
            sectionSeen = inSection;
            return true;
        }
        if (!inSection || parsed.kind != TLineKind::Key)
            return true;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (found[k] || !NameEquals(parsed.name, keys[k]))
                continue;
            // The value takes the line's own text, cut to it, so that a long
            // value is not copied.
            const qsizetype from = parsed.value.data() - lineText.constData();
            const qsizetype length = parsed.value.size();
            lineText.truncate(from + length);
            lineText.remove(0, from);
            found[k] = std::move(lineText);
            --missing;
            break;
        }
        return missing > 0;
    });
    return found;
}

std::optional<QString> Lookup(QByteArrayView content, QStringView section, QStringView key) {
    return Lookup(content, section, QList<QStringView>{key}).front();
}

std::optional<QByteArray> WithValue(QByteArrayView content, QStringView section, QStringView key,
                                    QStringView value) {
    const TIniText text(content);
    const TEncoding encoding = text.Encoding();
    const QString eol = text.LineBreak();
    const std::optional<QByteArray> entry =
        Encode(encoding, key.toString() + u'=' + value.toString());
    const std::optional<QByteArray> lineBreak = Encode(encoding, eol);
    const std::optional<QByteArray> lf = Encode(encoding, u"\n");
    const std::optional<QByteArray> header = Encode(encoding, u'[' + section.toString() + u']');
    if (!entry || !lineBreak || !lf || !header)
        return std::nullopt;

    const TKeyLines found = FindKeyLines(text, section, key);
    const bool sectionFound = found.sectionFound;
    const std::optional<TLine> &keyLine = found.keyLine;
    const TLine &lastInSection = found.lastInSection;

    // Gives the text up to `end` a line break when its last line has none;
    // a CR at the very end is taken as the start of a CR LF.
    QByteArray result;
    const auto endLastLine = [&](qsizetype end) {
        if (text.EndsInHalfUnit(end)) {
            // Completed, so that what follows stays aligned.
            result.append('\0').append(*lineBreak);
            return;
        }
        if (!text.EndsLine(end))
            result.append(text.EndsWithCr(end) ? *lf : *lineBreak);
    };
    result.reserve(content.size() + entry->size() + header->size() + 16);
    if (keyLine) {
        // Replace the line, keeping the line break it had.
        result.append(content.first(keyLine->begin));
        result.append(*entry);
        result.append(content.sliced(keyLine->end));
    } else if (sectionFound) {
        const qsizetype insertAt = lastInSection.next;
        result.append(content.first(insertAt));
        endLastLine(insertAt);
        result.append(*entry).append(*lineBreak);
        result.append(content.sliced(insertAt));
    } else {
        result.append(content);
        endLastLine(content.size());
        result.append(*header).append(*lineBreak);
        result.append(*entry).append(*lineBreak);
    }
    return result;
}

QByteArray LineBreakOf(QByteArrayView content) {
    const TIniText text(content);
    return Encode(text.Encoding(), text.LineBreak()).value_or(QByteArray("\n"));
}

} // namespace ini

} // namespace runtime
