// The passes of a block worked out with AVX2, 32 start bytes at a time. Built
// only for processors of the x86-64 family; used only where the processor
// has AVX2 (TBlockPasses::Available).
#include "engine/passes/BlockPasses.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace passes {

namespace {

struct TLoadedTables {
    __m256i sizes, thresholds, firsts, failed, symbols0, symbols1, failing, bits;
};

// Thirty-two passes at once, one a byte: `classes` holds each pass's class
// byte and `positions` the byte after it; the result is what the pass makes
// of them. pshufb reads a table by the low four bits of each byte.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
PassValues(const TLoadedTables &t, __m256i classes, __m256i positions) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i highBytes = _mm256_set1_epi16(std::int16_t(0xFF00));
    const __m256i c = _mm256_and_si256(_mm256_srli_epi16(classes, 6), _mm256_set1_epi8(3));
    // The products position byte * class size, 16 bits each, for the even
    // and the odd passes; their high bytes are the positions.
    const __m256i sizes = _mm256_shuffle_epi8(t.sizes, c);
    const __m256i even = _mm256_maddubs_epi16(positions, _mm256_and_si256(sizes, lowBytes));
    const __m256i odd = _mm256_maddubs_epi16(positions, _mm256_and_si256(sizes, highBytes));
    const __m256i position =
        _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_and_si256(odd, highBytes));
    const __m256i low =
        _mm256_or_si256(_mm256_and_si256(even, lowBytes), _mm256_slli_epi16(odd, 8));
    const __m256i threshold = _mm256_shuffle_epi8(t.thresholds, c);
    const __m256i kept = _mm256_cmpeq_epi8(_mm256_min_epu8(low, threshold), threshold);
    // The character: the class's first one plus the position, or in the last
    // class the one at the position.
    const __m256i symbol = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.symbols0, position),
                                              _mm256_shuffle_epi8(t.symbols1, position),
                                              _mm256_cmpgt_epi8(position, _mm256_set1_epi8(15)));
    const __m256i ch =
        _mm256_blendv_epi8(_mm256_add_epi8(_mm256_shuffle_epi8(t.firsts, c), position), symbol,
                           _mm256_cmpeq_epi8(c, _mm256_set1_epi8(3)));
    // Excluded, or of a class not chosen: a bit a character.
    const __m256i set = _mm256_shuffle_epi8(
        t.failing, _mm256_and_si256(_mm256_srli_epi16(ch, 3), _mm256_set1_epi8(15)));
    const __m256i bit = _mm256_shuffle_epi8(t.bits, _mm256_and_si256(ch, _mm256_set1_epi8(7)));
    const __m256i fails = _mm256_cmpeq_epi8(_mm256_and_si256(set, bit), bit);
    const __m256i value = _mm256_blendv_epi8(ch, _mm256_shuffle_epi8(t.failed, c), fails);
    return _mm256_blendv_epi8(_mm256_set1_epi8(char(kRejected)), value, kept);
}

[[gnu::target("avx2")]] __m256i Load(const unsigned char *bytes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(bytes));
}

} // namespace

[[gnu::target("avx2")]] void TBlockPasses::Prepare(const unsigned char *block) {
    const TLoadedTables t{Load(tables_.sizes),   Load(tables_.thresholds), Load(tables_.firsts),
                          Load(tables_.failed),  Load(tables_.symbols[0]), Load(tables_.symbols[1]),
                          Load(tables_.failing), Load(tables_.bits)};
    // Within each 16-byte half: the even bytes, then the odd ones.
    const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                           2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    for (std::size_t i = 0; i < kAhead; i += 32) {
        const __m256i interleaved =
            PassValues(t, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i)),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i + 1)));
        // Bytes: 16 even passes, then 16 odd ones.
        const __m256i values =
            _mm256_permute4x64_epi64(_mm256_shuffle_epi8(interleaved, split), 0b11'01'10'00);
        _mm_store_si128(reinterpret_cast<__m128i *>(evenValues_ + i / 2),
                        _mm256_castsi256_si128(values));
        _mm_store_si128(reinterpret_cast<__m128i *>(oddValues_ + i / 2),
                        _mm256_extracti128_si256(values, 1));
        const auto markers = std::uint32_t(_mm256_movemask_epi8(values));
        const auto evenMarkers = std::uint16_t(markers);
        const auto oddMarkers = std::uint16_t(markers >> 16);
        std::memcpy(evenMarkers_ + i / 16, &evenMarkers, sizeof evenMarkers);
        std::memcpy(oddMarkers_ + i / 16, &oddMarkers, sizeof oddMarkers);
    }
}

} // namespace passes
