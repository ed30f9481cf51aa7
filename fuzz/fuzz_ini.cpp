// libFuzzer target: the INI text operations and the integer rule on arbitrary
// bytes, in each encoding a settings file may have (as it is: UTF-8 or
// Shift_JIS by its bytes; after a UTF-16 LE byte-order mark; after a byte
// that is no UTF-8, so Shift_JIS). Besides never crashing, reading back a key
// just written must give the written value, and an integer's decimal form
// must read as the integer.
#include "runtime/IniText.h"
#include "runtime/IntegerRule.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using runtime::ini::EncodingOf;

void CheckRoundTrip(QByteArrayView content, const QString &section, const QString &key) {
    const std::optional<QByteArray> updated =
        runtime::ini::WithValue(content, section, key, u"4 2");
    if (!updated) {
        // Only a name that the file's encoding cannot hold is refused.
        if (EncodingOf(content) != runtime::ini::TEncoding::ShiftJis)
            std::abort();
        return;
    }
    // A file whose only foreign bytes were on the key's line may be read as
    // another encoding afterwards; the value is then read in that one.
    if (EncodingOf(*updated) != EncodingOf(content))
        return;
    const std::optional<QString> back = runtime::ini::Lookup(*updated, section, key);
    if (!back || *back != QStringLiteral("4 2"))
        std::abort();
}

void Exercise(QByteArrayView content) {
    // Keys read in one pass give what each gives read by itself.
    const QList<std::optional<QString>> both =
        runtime::ini::Lookup(content, u"Setting", QList<QStringView>{u"Output", u"Char1"});
    if (both.size() != 2 || both[0] != runtime::ini::Lookup(content, u"Setting", u"Output") ||
        both[1] != runtime::ini::Lookup(content, u"Setting", u"Char1"))
        std::abort();
    CheckRoundTrip(content, QStringLiteral("Setting"), QStringLiteral("Output"));
    CheckRoundTrip(content, QStringLiteral("設定"), QStringLiteral("キー"));

    // A key named by the input's first line, in a section named by its
    // second, where such names can stand in an INI file at all.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    const QString key = lines.value(0).trimmed();
    const QString section = lines.value(1).trimmed();
    const bool usableNames = !key.isEmpty() && !section.isEmpty() && !key.contains(u'=') &&
                             !key.startsWith(u'[') && !section.contains(u']') &&
                             !key.contains(u'\r') && !section.contains(u'\r') &&
                             !key.contains(u'\0') && !section.contains(u'\0') &&
                             !key.contains(u';') && !key.contains(QChar::ReplacementCharacter) &&
                             !section.contains(QChar::ReplacementCharacter);
    if (usableNames && EncodingOf(content) == runtime::ini::TEncoding::Utf8)
        CheckRoundTrip(content, section, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)runtime::ParseInteger(QString::fromUtf8(content));

    Exercise(content);
    Exercise(QByteArray("\xFF\xFE").append(content));
    Exercise(QByteArray("\xFF").append(content));

    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        if (runtime::ParseInteger(QString::number(value)) != value)
            std::abort();
    }
    return 0;
}
