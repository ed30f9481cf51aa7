/*
 * Builds the names of temporary files and decides which files found in a folder are stale ones for
 * a given target. Making and recognising share one builder, so both need the same limit, or a name
 * that was cut no longer matches. Random bytes become lower-case hexadecimal digits, and the
 * target's name gets the room left after them.
 */
#include "runtime/TemporaryName.h"

#include "runtime/SystemRandom.h"

#include <algorithm>

namespace runtime {

namespace {

constexpr QByteArrayView kTemporaryMark(".sortena-unsaved-");
constexpr qsizetype kTemporaryDigits = 16;

// How many bytes of the UTF-8 `text` fit in `units` UTF-16 units, ending on
// a whole character.
qsizetype Utf8BytesWithin(QByteArrayView text, qsizetype units) {
    qsizetype at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the character's length; four-byte characters need a surrogate pair,
        // so two units. With 2 units, an "a" and then a four-byte character give 1: the second
        // needs 2 and only 1 is left.
        const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const qsizetype needs = length == 4 ? 2 : 1;
        if (needs > units || at + length > text.size())
            break;
        units -= needs;
        at += length;
    }
    return at;
}

// The name's longest beginning that fits in `room` of the limit's units.
QByteArrayView Cut(const QByteArray &name, qsizetype room, TNameLimit::TUnits units) {
    // The mark, digits and dot take 34 units, so a limit of 40 leaves 6; a limit below 34 would
    // make the room negative, which first() does not accept.
    room = std::max<qsizetype>(room, 0);
    return QByteArrayView(name).first(units == TNameLimit::TUnits::Bytes
                                          ? std::min(name.size(), room)
                                          : Utf8BytesWithin(name, room));
}

QByteArray TemporaryNameOf(const QByteArray &name, QByteArrayView digits, TNameLimit limit) {
    QByteArray result = kTemporaryMark.toByteArray();
    result.append(digits).append('.');
    // The mark and the digits are ASCII: one unit each, counted either way.
    return result.append(Cut(name, limit.longest - result.size(), limit.units));
}

} // namespace

QByteArray NewTemporaryName(const QByteArray &name, TNameLimit limit) {
    unsigned char random[kTemporaryDigits / 2] = {};
    SystemRandomBytes(random, sizeof random);
    const QByteArray digits =
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
    return TemporaryNameOf(name, digits, limit);
}

bool IsTemporaryNameOf(QByteArrayView entry, const QByteArray &name, TNameLimit limit) {
    // The length is checked first because sliced() needs the digits to be there.
    if (!entry.startsWith(kTemporaryMark) ||
        entry.size() < kTemporaryMark.size() + kTemporaryDigits + 1)
        return false;
    const QByteArrayView digits = entry.sliced(kTemporaryMark.size(), kTemporaryDigits);
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    // Rebuilding the name from the digits found also checks the dot and the cut.
    return entry == QByteArrayView(TemporaryNameOf(name, digits, limit));
}

bool IsLeftOverTemporary(const TFoundFile &found, const QByteArray &name, TNameLimit limit) {
    return IsTemporaryNameOf(found.name, name, limit) && found.regular && found.usersOwn &&
           found.markedUnfinished && found.ageSeconds >= kTemporaryStaleSeconds;
}

} // namespace runtime
