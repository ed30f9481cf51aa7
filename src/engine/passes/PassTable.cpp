/*
 * Settles every class and position byte pair beforehand, so that a fill decides a pass by one
 * look-up.
 */
#include "engine/passes/PassTable.h"

#include <bit>
#include <cstdint>

namespace passes {

static_assert(std::endian::native == std::endian::little,
              "passes are read from bytes of the stream as little-endian numbers");

TPassTable PassTable(const TChosenClasses &chosen, const TExcludedTable &excluded) {
    TPassTable table{};
    for (unsigned c = 0; c < CharClasses.size(); ++c) {
        const auto n = std::uint32_t(CharClasses[c].size());
        // Equals 256 mod n: with n = 10 it is 6, so byte 26 (product 260, low byte 4) is rejected.
        const std::uint32_t threshold = (256 - n) % n;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint32_t product = byte * n;
            unsigned char &entry = table[PassIndex(c, byte)];
            // Tested first, since such a pass uses no position byte and so cannot be rejected.
            if (!chosen[c]) {
                entry = kNotChosen;
            } else if ((product & 0xFF) < threshold) {
                entry = kRejected;
            } else {
                const char16_t ch = CharClasses[c][product >> 8];
                entry = excluded[ch] ? kExcluded : (unsigned char)(ch);
            }
        }
    }
    return table;
}

} // namespace passes
