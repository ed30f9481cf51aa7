#pragma once

// What the bytes of the keystream make of a password run's passes. A pass
// takes a class byte and a position byte (and more position bytes while
// they are rejected) and appends a character, or appends nothing.

#include "engine/CharClasses.h"

#include <array>

namespace passes {

// What a pass makes of its bytes: a character (printable ASCII), or a
// marker with the high bit set, which no character has. A marker's low two
// bits are the bytes its pass has used when it ends there: the class is not
// chosen (the class byte only), the candidate is excluded (both bytes), or
// the position byte is rejected (the pass goes on with further position
// bytes; three bytes when the next one is taken). kStop stands for passes
// that were not worked out.
constexpr unsigned char kMarker = 0x80;
constexpr unsigned char kStop = kMarker | 0;
constexpr unsigned char kNotChosen = kMarker | 1;
constexpr unsigned char kExcluded = kMarker | 2;
constexpr unsigned char kRejected = kMarker | 3;

// The pass table: for a class c and a position byte b, at index b * 4 + c,
// what the pass makes of them. A class byte and the position byte after it,
// read as one little-endian number shifted right by 6, are the index
// itself. At 1 KiB the table stays in the fastest cache.
using TPassTable = std::array<unsigned char, 1024>;

constexpr unsigned PassIndex(unsigned c, unsigned positionByte) {
    return positionByte << 2 | c;
}

TPassTable PassTable(const TChosenClasses &chosen, const TExcludedTable &excluded);

} // namespace passes
