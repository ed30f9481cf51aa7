#include "platform/IniFile.h"

#include "platform/IntegerRule.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <unistd.h>

namespace platform {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
// How long a write waits for another process's write to the same file.
constexpr int kLockWaitMs = 10000;

QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.sliced(begin, end - begin);
}

// UTF-8 to text, keeping a U+FEFF at the start: the file's byte-order mark
// is skipped before lines are split, and one at the start of a name or value
// belongs to it.
QString DecodeUtf8(QByteArrayView utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

bool NameEquals(QByteArrayView utf8Name, QStringView name) {
    return DecodeUtf8(utf8Name).compare(name, Qt::CaseInsensitive) == 0;
}

// One line of the text: its bytes without the line break, and the offset
// where the next line starts.
struct TLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
    TLineKind kind = TLineKind::Other;
    QByteArrayView name;  // the section's or the key's name, trimmed
    QByteArrayView value; // the key's value, trimmed
};

TParsedLine Parse(QByteArrayView line) {
    const QByteArrayView text = Trimmed(line);
    if (text.startsWith('[')) {
        QByteArrayView name = text.sliced(1);
        if (const qsizetype close = name.indexOf(']'); close >= 0)
            name = name.first(close);
        return {TLineKind::Section, Trimmed(name), {}};
    }
    if (const qsizetype equals = text.indexOf('='); equals >= 0)
        return {TLineKind::Key, Trimmed(text.first(equals)), Trimmed(text.sliced(equals + 1))};
    return {};
}

// Calls `visit(line, parsed)` for each line, after a UTF-8 byte-order mark,
// until it returns false.
template <class Visit> void ForEachLine(QByteArrayView content, Visit &&visit) {
    qsizetype pos = content.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (pos < content.size()) {
        const qsizetype newline = content.indexOf('\n', pos);
        TLine line;
        line.begin = pos;
        line.next = newline < 0 ? content.size() : newline + 1;
        line.end = newline < 0 ? content.size() : newline;
        if (line.end > line.begin && content[line.end - 1] == '\r')
            --line.end;
        if (!visit(line, Parse(content.sliced(line.begin, line.end - line.begin))))
            return;
        pos = line.next;
    }
}

// Gives the text's last line a line break when it has none; a CR at the very
// end is taken as the start of a CR LF.
void EndLastLine(QByteArray &text, const QByteArray &eol) {
    if (text.endsWith('\n'))
        return;
    text.append(text.endsWith('\r') ? QByteArray("\n") : eol);
}

} // namespace

namespace ini {

std::optional<QString> Lookup(QByteArrayView content, QStringView section, QStringView key) {
    std::optional<QString> found;
    bool inSection = false;
    bool sectionSeen = false;
    ForEachLine(content, [&](const TLine &, const TParsedLine &parsed) {
        if (parsed.kind == TLineKind::Section) {
            if (inSection)
                return false; // past the end of the first section of that name
            inSection = !sectionSeen && NameEquals(parsed.name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && parsed.kind == TLineKind::Key && NameEquals(parsed.name, key)) {
            found = DecodeUtf8(parsed.value);
            return false;
        }
        return true;
    });
    return found;
}

QByteArray WithValue(QByteArrayView content, QStringView section, QStringView key,
                     QStringView value) {
    const QByteArray eol = content.indexOf("\r\n") >= 0 ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray entry = key.toUtf8() + '=' + value.toUtf8();

    bool inSection = false;
    bool sectionFound = false;
    std::optional<TLine> keyLine;
    TLine lastInSection; // the section's header or its last non-blank line
    ForEachLine(content, [&](const TLine &line, const TParsedLine &parsed) {
        if (parsed.kind == TLineKind::Section) {
            if (inSection)
                return false;
            inSection = !sectionFound && NameEquals(parsed.name, section);
            sectionFound = sectionFound || inSection;
            if (inSection)
                lastInSection = line;
            return true;
        }
        if (!inSection)
            return true;
        if (parsed.kind == TLineKind::Key && NameEquals(parsed.name, key)) {
            keyLine = line;
            return false;
        }
        if (!Trimmed(content.sliced(line.begin, line.end - line.begin)).isEmpty())
            lastInSection = line;
        return true;
    });

    QByteArray result;
    result.reserve(content.size() + entry.size() + section.size() + 8);
    if (keyLine) {
        // Replace the line, keeping the line break it had.
        result.append(content.first(keyLine->begin));
        result.append(entry);
        result.append(content.sliced(keyLine->end));
    } else if (sectionFound) {
        const qsizetype insertAt = lastInSection.next;
        result.append(content.first(insertAt));
        EndLastLine(result, eol);
        result.append(entry).append(eol);
        result.append(content.sliced(insertAt));
    } else {
        result.append(content);
        if (!content.isEmpty() && content != kByteOrderMark)
            EndLastLine(result, eol);
        result.append('[').append(section.toUtf8()).append(']').append(eol);
        result.append(entry).append(eol);
    }
    return result;
}

} // namespace ini

QString TIniFile::ReadString(QStringView section, QStringView key,
                             const QString &defaultValue) const {
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return defaultValue;
    return ini::Lookup(content, section, key).value_or(defaultValue);
}

std::int32_t TIniFile::ReadInteger(QStringView section, QStringView key,
                                   std::int32_t defaultValue) const {
    return ParseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool TIniFile::ReadBool(QStringView section, QStringView key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::ThrowCannotWrite() const {
    throw EIniFileException(QStringLiteral("%1 に書き込めません").arg(fileName_));
}

void TIniFile::WriteString(QStringView section, QStringView key, QStringView value) {
    // A line break would end the value early and turn the rest into lines of
    // their own.
    if (value.contains(u'\n') || value.contains(u'\r'))
        ThrowCannotWrite();

    // Two copies of the program storing at once must not lose each other's
    // keys between reading the file and replacing it.
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        ThrowCannotWrite();

    const QFileInfo info(fileName_);
    QByteArray content;
    if (info.exists()) {
        // Renaming over a read-only file would succeed; refuse it as the
        // read-only file it is.
        if (!info.isFile() || ::access(QFile::encodeName(fileName_).constData(), W_OK) != 0)
            ThrowCannotWrite();
        QFile file(fileName_);
        if (!file.open(QIODevice::ReadOnly))
            ThrowCannotWrite();
        content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            ThrowCannotWrite();
    }

    if (!SaveFileAtomically(fileName_, ini::WithValue(content, section, key, value)))
        ThrowCannotWrite();
}

void TIniFile::WriteInteger(QStringView section, QStringView key, std::int32_t value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(QStringView section, QStringView key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
}

} // namespace platform
