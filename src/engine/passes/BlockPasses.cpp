#include "engine/passes/BlockPasses.h"

#include "runtime/Wipe.h"

#include <atomic>

namespace passes {

namespace {

// The vector unit works out a character as the class's first character plus
// the position, except in the last class, which it looks up by position.
constexpr bool ClassesFitTheVectorUnit() {
    for (std::size_t c = 0; c + 1 < CharClasses.size(); ++c)
        for (std::size_t i = 0; i < CharClasses[c].size(); ++i)
            if (CharClasses[c][i] != CharClasses[c][0] + i)
                return false;
    for (const std::u16string_view chars : CharClasses)
        if (chars.empty() || chars.size() > 32)
            return false;
    return true;
}
static_assert(ClassesFitTheVectorUnit());

std::atomic<bool> enabled{true};

} // namespace

bool TBlockPasses::Available() {
#ifdef SORTENA_AVX2_PASSES
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2 && enabled.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void TBlockPasses::SetEnabledForTesting(bool enable) {
    enabled.store(enable, std::memory_order_relaxed);
}

TBlockPasses::TBlockPasses(const TChosenClasses &chosen, const TExcludedTable &excluded) {
    constexpr std::size_t kLast = CharClasses.size() - 1;
    // Every character of a class not chosen fails as if it were excluded;
    // the class tells which marker it gets.
    TExcludedTable fails = excluded;
    for (std::size_t c = 0; c < CharClasses.size(); ++c)
        for (const char16_t ch : CharClasses[c])
            fails[ch] = fails[ch] || !chosen[c];
    for (std::size_t half = 0; half < 32; half += 16) {
        for (std::size_t c = 0; c < CharClasses.size(); ++c) {
            const auto n = unsigned(CharClasses[c].size());
            tables_.sizes[half + c] = (unsigned char)(n);
            // A class not chosen rejects no position byte: its pass fails
            // on the class byte alone.
            tables_.thresholds[half + c] = chosen[c] ? (unsigned char)((256 - n) % n) : 0;
            tables_.firsts[half + c] = (unsigned char)(CharClasses[c][0]);
            tables_.failed[half + c] = chosen[c] ? kExcluded : kNotChosen;
        }
        for (std::size_t i = 0; i < 32; ++i)
            if (i < CharClasses[kLast].size())
                tables_.symbols[i / 16][half + i % 16] = (unsigned char)(CharClasses[kLast][i]);
        for (std::size_t i = 0; i < 16; ++i) {
            unsigned char set = 0;
            for (std::size_t bit = 0; bit < 8; ++bit)
                set |= (unsigned char)(fails[i * 8 + bit] ? 1 << bit : 0);
            tables_.failing[half + i] = set;
        }
        for (std::size_t i = 0; i < 8; ++i)
            tables_.bits[half + i] = (unsigned char)(1 << i);
    }
    std::memset(evenValues_ + kPassesAhead, kStop, kValuesRead);
    std::memset(oddValues_ + kPassesAhead, kStop, kValuesRead);
    std::memset(evenMarkers_ + kMarkerBytes, 0xFF, 8);
    std::memset(oddMarkers_ + kMarkerBytes, 0xFF, 8);
}

TBlockPasses::~TBlockPasses() {
    runtime::Wipe(evenValues_, sizeof evenValues_);
    runtime::Wipe(oddValues_, sizeof oddValues_);
    runtime::Wipe(evenMarkers_, sizeof evenMarkers_);
    runtime::Wipe(oddMarkers_, sizeof oddMarkers_);
}

#ifndef SORTENA_AVX2_PASSES
// Never called where the processor family has no AVX2 (Available() is false).
void TBlockPasses::Prepare(const unsigned char *) {}
#endif

} // namespace passes
