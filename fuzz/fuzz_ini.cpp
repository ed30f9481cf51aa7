// libFuzzer target: the INI text operations and the integer rule on arbitrary
// bytes. Besides never crashing, reading back a key just written must give
// the written value, and an integer's decimal form must read as the integer.
#include "platform/IniFile.h"
#include "platform/IntegerRule.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(content);

    (void)platform::ParseInteger(text);
    (void)platform::ini::Lookup(content, u"Setting", u"Output");

    auto checkRoundTrip = [&](const QString &section, const QString &key) {
        const QByteArray updated = platform::ini::WithValue(content, section, key, u"4 2");
        const std::optional<QString> back = platform::ini::Lookup(updated, section, key);
        if (!back || *back != QStringLiteral("4 2"))
            std::abort();
    };
    checkRoundTrip(QStringLiteral("Setting"), QStringLiteral("Output"));

    // A key named by the input's first line, in a section named by its
    // second, where such names can stand in an INI file at all.
    const QStringList lines = text.split(u'\n');
    const QString key = lines.value(0).trimmed();
    const QString section = lines.value(1).trimmed();
    const bool usableNames = !key.isEmpty() && !section.isEmpty() && !key.contains(u'=') &&
                             !key.startsWith(u'[') && !section.contains(u']') &&
                             !key.contains(u'\r') && !section.contains(u'\r');
    if (usableNames)
        checkRoundTrip(section, key);

    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        if (platform::ParseInteger(QString::number(value)) != value)
            std::abort();
    }
    return 0;
}
