#include "StreamPasses.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace passes {

// What the keystream's bytes give, with the rule of UniformBelow<8>. A class
// draw, RandomBelow(4), takes one byte and yields its top two bits (4
// divides 256, so no byte is rejected). A position draw in a class of n
// characters (n at most 256) takes one byte b per try: it stands for
// position (b * n) >> 8, unless the low byte of b * n falls below 256 mod n,
// when it is rejected and the position is drawn again. The pass table
// (BlockPasses.h) gives what a class byte and a position byte make.

TStreamPasses::TStreamPasses(runtime::TChaChaRandom &random, const TChosenClasses &chosen,
                             const TExcludedTable &excluded)
    : table_(PassTable(chosen, excluded)), random_(random), chosen_(chosen) {
    if (TBlockPasses::Available())
        ahead_.emplace(chosen, excluded);
}

TStreamPasses::~TStreamPasses() {
    random_.WipeServed();
}

void TStreamPasses::Fill(TPassword password) {
    const unsigned char *p = random_.Next();
    const unsigned char *const begin = random_.Begin();
    const unsigned char *const end = random_.End();
    auto *out = reinterpret_cast<unsigned char *>(password.data());
    auto *const full = reinterpret_cast<unsigned char *>(password.end());
    [[maybe_unused]] auto *const limit = reinterpret_cast<unsigned char *>(password.limit());
    // Below this, two bytes are left in the block.
    const unsigned char *const last = end - 1;
    // One byte at a time, with a new block where the stream runs out.
    auto nextByte = [&]() -> unsigned {
        if (p == end)
            p = random_.NextBlock();
        return *p++;
    };
    // The rest of a pass of class c whose position bytes so far were
    // rejected.
    auto finishRejected = [&](unsigned c) {
        unsigned char v;
        do
            v = table_[PassIndex(c, nextByte())];
        while (v == kRejected);
        if (v != kExcluded)
            *out++ = v;
    };
    // The pass at p, of class c, has the marker. What is known without
    // a branch is done without one: a rejected position byte is
    // followed by the next one, which is looked up at once, and only a
    // second rejection in a row takes the loop. Reads up to p[2], and
    // writes one character.
    auto passMarker = [&](unsigned char marker, unsigned c) {
        assert(out < full);
        assert(p + 2 < end);
        const bool rejected = marker == kRejected;
        const unsigned char retry = table_[PassIndex(c, p[2])];
        if (rejected && retry == kRejected) [[unlikely]] {
            p += 3;
            finishRejected(c);
            return;
        }
        *out = retry;
        out += rejected & ((retry & kMarker) == 0);
        p += marker & 3u;
    };
    while (out != full) {
        const auto offset = std::size_t(p - begin);
        if (ahead_ && offset < TBlockPasses::kAhead) {
            // The passes in a row that append, copied at once (into the
            // slack past the password), then the one after them.
            const TBlockPasses &ahead = Ahead();
            const std::size_t inARow = ahead.Appending(offset);
            const unsigned char *const values = ahead.Values(offset);
            assert(out + TBlockPasses::kValuesRead <= limit);
            std::memcpy(out, values, TBlockPasses::kValuesRead);
            const auto room = std::size_t(full - out);
            if (inARow >= room) {
                p += 2 * room;
                break;
            }
            out += inARow;
            p += 2 * inARow;
            // A marker, or a pass that was not counted or not worked
            // out (its value has no marker bit or is kStop, and no byte
            // is used here).
            const unsigned char v = values[inARow];
            passMarker((v & kMarker) != 0 ? v : kStop, unsigned(p[0]) >> 6);
            continue;
        }
        if (!ahead_) {
            // Two passes at once while both are common ones: each takes
            // a class byte and a position byte and appends a character.
            // The loop runs at most as often as two characters fit in
            // the password and eight bytes in the block, so that a pass
            // with a marker can be read with the byte after it.
            std::ptrdiff_t pairs = std::min((full - out) / 2, (end - p - 4) / 4);
            for (; pairs > 0; --pairs) {
                std::uint32_t word;
                std::memcpy(&word, p, sizeof word);
                const unsigned char first = table_[(word >> 6) & 0x3FF];
                const unsigned char second = table_[word >> 22];
                if (((first | second) & kMarker) != 0) [[unlikely]] {
                    // A leading character is appended without a branch.
                    const std::size_t firstAppends = (first & kMarker) == 0;
                    *out = first;
                    out += firstAppends;
                    p += 2 * firstAppends;
                    passMarker(firstAppends ? second : first,
                               firstAppends ? (word >> 22) & 3 : (word >> 6) & 3);
                    break;
                }
                out[0] = first;
                out[1] = second;
                out += 2;
                p += 4;
            }
            if (pairs > 0)
                continue;
            if (out == full)
                break;
        }
        if (p < last) [[likely]] {
            std::uint16_t pair;
            std::memcpy(&pair, p, sizeof pair);
            const unsigned char v = table_[pair >> 6];
            if ((v & kMarker) == 0) {
                *out++ = v;
                p += 2;
                continue;
            }
            if (v != kRejected) {
                p += v & 3u;
                continue;
            }
        }
        // A rejected position byte, or a pass across the end of the
        // block: the same pass one byte at a time.
        const unsigned c = nextByte() >> 6;
        if (chosen_[c])
            finishRejected(c);
    }
    random_.Served(p);
}

} // namespace passes
