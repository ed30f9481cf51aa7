#include "engine/passes/StreamPasses.h"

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
// (PassTable.h) gives what a class byte and a position byte make.

namespace {

// One fill of a password from the generator's block: where it stands in the
// stream (p) and in the password (out), and the steps both ways share. It
// lives on the fill's stack, so that p and out stay in registers.
struct TFill {
    runtime::TChaChaRandom &random;
    const TPassTable &table;
    const TChosenClasses &chosen;
    const unsigned char *p;
    unsigned char *out;
    unsigned char *const full;
    const unsigned char *const end;

    TFill(runtime::TChaChaRandom &random_, const TPassTable &table_, const TChosenClasses &chosen_,
          TStreamPasses::TPassword password)
        : random(random_), table(table_), chosen(chosen_), p(random_.Next()),
          out(reinterpret_cast<unsigned char *>(password.data())),
          full(reinterpret_cast<unsigned char *>(password.end())), end(random_.End()) {}

    // One byte, with a new block where the stream runs out.
    [[gnu::always_inline]] unsigned NextByte() {
        if (p == end)
            p = random.NextBlock();
        return *p++;
    }

    // The rest of a pass of class c whose position bytes so far were
    // rejected.
    [[gnu::always_inline]] void FinishRejected(unsigned c) {
        unsigned char v;
        do
            v = table[PassIndex(c, NextByte())];
        while (v == kRejected);
        if (v != kExcluded)
            *out++ = v;
    }

    // The pass at p, of class c, has the marker. What is known without a
    // branch is done without one: a rejected position byte is followed by
    // the next one, which is looked up at once, and only a second
    // rejection in a row takes the loop. Reads up to p[2], and writes one
    // character.
    [[gnu::always_inline]] void PassMarker(unsigned char marker, unsigned c) {
        assert(out < full);
        assert(p + 2 < end);
        const bool rejected = marker == kRejected;
        const unsigned char retry = table[PassIndex(c, p[2])];
        if (rejected && retry == kRejected) [[unlikely]] {
            p += 3;
            FinishRejected(c);
            return;
        }
        *out = retry;
        out += rejected & ((retry & kMarker) == 0);
        p += marker & 3u;
    }

    // One pass on its own: looked up at once where both its bytes are in
    // the block and no position byte is rejected, otherwise a byte at a
    // time.
    [[gnu::always_inline]] void OnePass() {
        if (p < end - 1) [[likely]] {
            std::uint16_t pair;
            std::memcpy(&pair, p, sizeof pair);
            const unsigned char v = table[pair >> 6];
            if ((v & kMarker) == 0) {
                *out++ = v;
                p += 2;
                return;
            }
            if (v != kRejected) {
                p += v & 3u;
                return;
            }
        }
        // A rejected position byte, or a pass across the end of the block.
        const unsigned c = NextByte() >> 6;
        if (chosen[c])
            FinishRejected(c);
    }
};

} // namespace

TStreamPasses::TStreamPasses(runtime::TChaChaRandom &random, const TChosenClasses &chosen,
                             const TExcludedTable &excluded)
    : table_(PassTable(chosen, excluded)), random_(random), chosen_(chosen),
      fill_(TBlockPasses::Available() ? &TStreamPasses::FillAhead : &TStreamPasses::FillInPairs) {
    if (fill_ == &TStreamPasses::FillAhead)
        ahead_.emplace(chosen, excluded);
}

TStreamPasses::~TStreamPasses() {
    random_.WipeConsumed();
}

void TStreamPasses::FillAhead(TPassword password) {
    TFill f(random_, table_, chosen_, password);
    const unsigned char *const begin = random_.Begin();
    [[maybe_unused]] auto *const limit = reinterpret_cast<unsigned char *>(password.limit());
    while (f.out != f.full) {
        const auto offset = std::size_t(f.p - begin);
        if (offset >= TBlockPasses::kAhead) {
            // The few passes that may cross into the next block.
            f.OnePass();
            continue;
        }
        // The passes in a row that append, copied at once (into the slack
        // past the password), then the one after them.
        const TBlockPasses &ahead = Ahead();
        const std::size_t inARow = ahead.Appending(offset);
        const unsigned char *const values = ahead.Values(offset);
        assert(f.out + TBlockPasses::kValuesRead <= limit);
        std::memcpy(f.out, values, TBlockPasses::kValuesRead);
        const auto room = std::size_t(f.full - f.out);
        if (inARow >= room) {
            f.p += 2 * room;
            break;
        }
        f.out += inARow;
        f.p += 2 * inARow;
        // A marker, or a pass that was not counted or not worked out (its
        // value has no marker bit or is kStop, and no byte is used here).
        const unsigned char v = values[inARow];
        f.PassMarker((v & kMarker) != 0 ? v : kStop, unsigned(f.p[0]) >> 6);
    }
    random_.Consume(f.p);
}

void TStreamPasses::FillInPairs(TPassword password) {
    TFill f(random_, table_, chosen_, password);
    while (f.out != f.full) {
        // Two passes at once while both are common ones: each takes a class
        // byte and a position byte and appends a character. The loop runs
        // at most as often as two characters fit in the password and eight
        // bytes in the block, so that a pass with a marker can be read with
        // the byte after it.
        std::ptrdiff_t pairs = std::min((f.full - f.out) / 2, (f.end - f.p - 4) / 4);
        for (; pairs > 0; --pairs) {
            std::uint32_t word;
            std::memcpy(&word, f.p, sizeof word);
            const unsigned char first = table_[(word >> 6) & 0x3FF];
            const unsigned char second = table_[word >> 22];
            if (((first | second) & kMarker) != 0) [[unlikely]] {
                // A leading character is appended without a branch.
                const std::size_t firstAppends = (first & kMarker) == 0;
                *f.out = first;
                f.out += firstAppends;
                f.p += 2 * firstAppends;
                f.PassMarker(firstAppends ? second : first,
                             firstAppends ? (word >> 22) & 3 : (word >> 6) & 3);
                break;
            }
            f.out[0] = first;
            f.out[1] = second;
            f.out += 2;
            f.p += 4;
        }
        if (pairs > 0)
            continue;
        if (f.out == f.full)
            break;
        f.OnePass();
    }
    random_.Consume(f.p);
}

} // namespace passes
