/*
 * Converts between argument bytes and text with two mirrored loops: runs of ordinary characters go
 * through Qt's UTF-8 conversion, and what lies between them is mapped one byte to one unit.
 * CharacterLength decides which bytes become escapes and IsEscape finds them again, so the two
 * must change together.
 */
#include "runtime/ProgramArguments.h"

namespace runtime {

namespace {

constexpr char16_t kEscapes = 0xDC00; // U+DC80 to U+DCFF: the bytes 0x80 to 0xFF

bool Continues(QByteArrayView bytes, qsizetype at, unsigned char low = 0x80,
               unsigned char high = 0xBF) {
    // A character cut off by the end of the argument counts as malformed.
    if (at >= bytes.size())
        return false;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 character at `at` (no overlong form,
// no surrogate, nothing past U+10FFFF), or 0 where none starts there.
qsizetype CharacterLength(QByteArrayView bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return Continues(bytes, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // ED A0 80 would be the surrogate U+D800, so it gives 0 here and each of its bytes becomes
        // an escape.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return Continues(bytes, at + 1, low, high) && Continues(bytes, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return Continues(bytes, at + 1, low, high) && Continues(bytes, at + 2) &&
                       Continues(bytes, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

bool IsEscape(QStringView text, qsizetype at) {
    const char16_t unit = text[at].unicode();
    // The second half of a pair can lie in the escape range: U+1F480 is D83D DC80, and must stay
    // one character.
    const bool afterHigh = at > 0 && text[at - 1].isHighSurrogate();
    return unit >= kEscapes + 0x80 && unit <= kEscapes + 0xFF && !afterHigh;
}

} // namespace

QString ArgumentText(QByteArrayView argument) {
    QString text;
    text.reserve(argument.size());
    qsizetype run = 0; // where the characters not yet added start
    for (qsizetype at = 0; at < argument.size();) {
        const qsizetype length = CharacterLength(argument, at);
        if (length > 0) {
            at += length;
            continue;
        }
        // The good run goes in first, to keep the order; fromUtf8 would replace the bad byte and
        // lose its value.
        text.append(QString::fromUtf8(argument.sliced(run, at - run)));
        text.append(QChar(char16_t(kEscapes + static_cast<unsigned char>(argument[at]))));
        // Only one byte is skipped, so a character right after a broken lead survives: E3 41
        // becomes U+DCE3 and "A".
        run = ++at;
    }
    text.append(QString::fromUtf8(argument.sliced(run)));
    return text;
}

QByteArray ArgumentBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!IsEscape(text, at))
            continue;
        bytes.append(text.sliced(run, at - run).toUtf8());
        bytes.append(char(text[at].unicode() - kEscapes));
        run = at + 1;
    }
    bytes.append(text.sliced(run).toUtf8());
    return bytes;
}

} // namespace runtime
