/*
 * Turns text into a signed 32-bit number in one pass: spaces and a sign are stepped over, then
 * HexPrefix picks the hexadecimal or the decimal loop for the rest. Both loops accumulate in 64
 * bits and give up at the first bad digit or excess, so the accumulator cannot overflow.
 */
#include "runtime/IntegerRule.h"

namespace runtime {

namespace {

int HexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsDecimalDigit(QChar ch) {
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

// Length of the hexadecimal prefix at the start of `text`, 0 when none.
qsizetype HexPrefix(QStringView text) {
    if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X'))
        return 1;
    if (text.startsWith(u"0x") || text.startsWith(u"0X"))
        return 2;
    return 0;
}

} // namespace

std::optional<std::int32_t> ParseInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    QStringView rest = text.mid(i);
    if (rest.isEmpty())
        return std::nullopt;

    if (const qsizetype prefix = HexPrefix(rest)) {
        rest = rest.mid(prefix);
        if (rest.isEmpty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (const QChar ch : rest) {
            const int digit = HexDigit(ch);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + unsigned(digit);
            // Checked after each digit, so value is at most 0xFFFFFFFF before the next
            // multiplication, however long the text is.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        auto pattern = std::uint32_t(value);
        // Unsigned subtraction wraps by definition: "-$1" gives 0xFFFFFFFF, read as -1, and
        // "-$FFFFFFFF" gives 1.
        if (negative)
            pattern = 0u - pattern;
        return std::int32_t(pattern);
    }

    std::int64_t value = 0;
    // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (const QChar ch : rest) {
        if (!IsDecimalDigit(ch))
            return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -value : value);
}

} // namespace runtime
