#include "BlockPasses.h"

#include "runtime/Wipe.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SORTENA_VECTOR_PASSES 1
#include <immintrin.h>
#endif

namespace passes {

static_assert(std::endian::native == std::endian::little,
              "passes are read from bytes of the stream as little-endian numbers");

TPassTable PassTable(const TChosenClasses &chosen, const TExcludedTable &excluded) {
    TPassTable table{};
    for (unsigned c = 0; c < CharClasses.size(); ++c) {
        const auto n = std::uint32_t(CharClasses[c].size());
        const std::uint32_t threshold = (256 - n) % n;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint32_t product = byte * n;
            unsigned char &entry = table[PassIndex(c, byte)];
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
#ifdef SORTENA_VECTOR_PASSES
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

#ifdef SORTENA_VECTOR_PASSES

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

#else

void TBlockPasses::Prepare(const unsigned char *) {}

#endif

} // namespace passes
