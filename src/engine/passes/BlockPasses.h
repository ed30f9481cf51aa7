#pragma once

// The passes of a keystream block worked out ahead with the processor's
// vector unit (BlockPassesAvx2.cpp), where it has AVX2.

#include "engine/CharClasses.h"
#include "engine/passes/PassTable.h"
#include "runtime/Random.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace passes {

// Every pass that can start in a keystream block, worked out ahead with the
// processor's vector unit, 32 start bytes at a time: for each start byte,
// what the pass makes of it and the byte after it. Reading a run then comes
// down to finding the next marker among the passes two bytes apart, with
// no branch a character. Only where the processor has AVX2.
class TBlockPasses {
public:
    // The bytes of a generator block that are usable as random bytes.
    static constexpr std::size_t kBlockBytes = runtime::TChaChaRandom::kUsableBytes;
    // Passes starting below this offset are worked out; the few after it,
    // which may cross into the next block, are read one by one.
    static constexpr std::size_t kAhead = kBlockBytes - 64;
    static_assert(kAhead % 32 == 0, "worked out 32 passes at a time");
    // Most passes that Appending() counts at once.
    static constexpr std::size_t kMostInARow = 56;
    // Bytes that Values() may be read from, and a caller copies at once.
    static constexpr std::size_t kValuesRead = 64;

    // Whether this processor can, and tests have not turned it off.
    static bool Available();
    static void SetEnabledForTesting(bool enabled);

    TBlockPasses(const TChosenClasses &chosen, const TExcludedTable &excluded);
    // What it holds tells the stream ahead, so it is wiped.
    ~TBlockPasses();
    TBlockPasses(const TBlockPasses &) = delete;
    TBlockPasses &operator=(const TBlockPasses &) = delete;

    // Works out the passes of this block, kBlockBytes long. Only when
    // Available().
    void Prepare(const unsigned char *block);

    // From a pass starting at offset o (below kAhead): how many passes in a
    // row, each two bytes after the one before, append a character; at
    // most kMostInARow. The pass after them has a marker, or was not
    // counted.
    std::size_t Appending(std::size_t o) const {
        assert(o < kAhead);
        const std::size_t j = o >> 1;
        std::uint64_t bits;
        std::memcpy(&bits, (o & 1 ? oddMarkers_ : evenMarkers_) + (j >> 3), sizeof bits);
        bits = (bits >> (j & 7)) | std::uint64_t(1) << kMostInARow;
        return std::size_t(std::countr_zero(bits));
    }
    // What the passes starting at o, o + 2, o + 4, ... make: kValuesRead
    // bytes; past kAhead they read kStop.
    const unsigned char *Values(std::size_t o) const {
        assert(o < kAhead);
        return (o & 1 ? oddValues_ : evenValues_) + (o >> 1);
    }

private:
    static constexpr std::size_t kPassesAhead = kAhead / 2;
    static constexpr std::size_t kMarkerBytes = kPassesAhead / 8;

    // Look-up tables of the vector unit, 16 bytes repeated in both halves.
    struct TVectorTables {
        alignas(32) unsigned char sizes[32];      // by class
        alignas(32) unsigned char thresholds[32]; // by class: rejected below
        alignas(32) unsigned char firsts[32];     // by class: the first character
        alignas(32) unsigned char failed[32];     // by class: the marker of a failed pass
        alignas(32) unsigned char symbols[2][32]; // the last class, by position
        alignas(32) unsigned char failing[32];    // by character >> 3: a bit a failing character
        alignas(32) unsigned char bits[32];       // 1 << i
    } tables_{};

    // By pass: the value, and a bit set where it is a marker; even and odd
    // start bytes apart, and past the end what stops a search.
    alignas(32) unsigned char evenValues_[kPassesAhead + kValuesRead];
    alignas(32) unsigned char oddValues_[kPassesAhead + kValuesRead];
    alignas(8) unsigned char evenMarkers_[kMarkerBytes + 8];
    alignas(8) unsigned char oddMarkers_[kMarkerBytes + 8];
};

} // namespace passes
