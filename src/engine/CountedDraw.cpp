#include "engine/CountedDraw.h"

#include "engine/BigUnsigned.h"
#include "engine/KeystreamDraws.h"
#include "engine/PassSettings.h"
#include "runtime/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// The tables' weights add up to about this.
constexpr long double kTableWeights = 0x1p31L;
// C over the drawn counts' probability of holding the rule: wider than the
// tables' rounding (at most (length + 1) / 2^31 a class) together with
// every error of the floating point.
constexpr long double kBoundMargin = 0x1p-16L;
// An acceptance is decided in floating point only where its draw is
// further than this from the acceptance probability, relatively: far more
// than the error of the products and sums it is worked out from (about
// 2^-50 of it at the longest).
constexpr long double kDecisionMargin = 0x1p-24L;
// Below one in two a rule is drawn directly: drawing again would cost more
// than two passwords each, and a direct draw costs about as much as four
// or five (bench_generator).
constexpr long double kDirectBelow = 0.5L;

// The products and sums of probabilities that the tables are worked out
// from may be far smaller than the smallest double: 2^-2000 and less for
// long passwords that hold many characters of a small class.
static_assert(std::numeric_limits<long double>::digits >= 64 &&
                  std::numeric_limits<long double>::max_exponent >= 16384,
              "the class counts' tables need an extended long double");

// 32 bits, drawn exactly as two 16-bit draws.
template <class Below> std::uint32_t Word(Below &below) {
    const std::uint32_t high = below(0x10000);
    return (high << 16) | below(0x10000);
}

} // namespace

TCountedDraw::TCountedDraw(const TPassSettings &settings, const TClassRule &rule, TLengths lengths)
    : odds_(ClassOddsOf(settings)), lengths_(lengths) {
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (odds_.usable[c] == 0)
            continue;
        classes_.push_back(c);
        for (const char16_t ch : CharClasses[c])
            if (!settings.ExclusionChar.contains(QChar(ch)))
                chars_[c].push_back(ch);
    }
    const std::int32_t longest = LongestPassword(settings);
    const TCountSums sums(odds_.Classes(), rule.atLeast, longest);
    stride_ = std::size_t(longest) + 1;
    holds_.resize(stride_);
    for (std::int32_t n = 0; n <= longest; ++n)
        holds_[std::size_t(n)] = sums.All(n);
    const TDrawnLengths drawn = DrawnLengths(settings);
    bool direct = false;
    for (std::int64_t i = 0; i < drawn.count; ++i)
        direct = direct || IsDirect(std::int32_t(drawn.first + i));
    if (!direct)
        return;
    tables_.resize((classes_.size() - 1) * stride_);
    for (std::size_t stage = 0; stage + 1 < classes_.size(); ++stage)
        for (std::int32_t n = 0; n <= longest; ++n)
            tables_[stage * stride_ + std::size_t(n)] = MakeTable(sums, classes_[stage], n);
}

TCountedDraw::TCountTable TCountedDraw::MakeTable(const TCountSums &sums, std::size_t c,
                                                  std::int32_t n) {
    TCountTable table;
    const long double all = sums.From(c, n);
    if (!(all > 0))
        return table;
    table.lowest = sums.AtLeast(c);
    std::vector<long double> shares;
    for (std::int32_t j = table.lowest; j <= n; ++j) {
        const long double term = sums.Term(c, n, j);
        if (!(term > 0))
            break;
        shares.push_back(term / all);
    }
    std::uint32_t total = 0;
    for (const long double share : shares) {
        total += std::max<std::uint32_t>(1, std::uint32_t(std::ceil(share * kTableWeights)));
        table.upTo.push_back(total);
    }
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const std::uint32_t weight = table.upTo[i] - (i == 0 ? 0 : table.upTo[i - 1]);
        table.ratio.push_back(shares[i] * total / weight);
    }
    return table;
}

bool TCountedDraw::IsDirect(std::int32_t length) const {
    return classes_.size() > 1 && length > 0 &&
           (lengths_ == TLengths::Every || holds_[std::size_t(length)] < kDirectBelow);
}

template <class Below>
TCountedDraw::TDrawnCounts TCountedDraw::DrawCounts(Below &below, std::int32_t length) const {
    TDrawnCounts drawn;
    do {
        drawn = TDrawnCounts{};
        std::int32_t left = length;
        for (std::size_t stage = 0; stage + 1 < classes_.size(); ++stage) {
            const TCountTable &table = Table(stage, left);
            const std::uint32_t total = table.upTo.back();
            const std::uint32_t at = below(total);
            const auto i = std::size_t(std::upper_bound(table.upTo.begin(), table.upTo.end(), at) -
                                       table.upTo.begin());
            drawn.weights[stage] = table.upTo[i] - (i == 0 ? 0 : table.upTo[i - 1]);
            drawn.totals[stage] = total;
            drawn.ratio *= table.ratio[i];
            const std::int32_t count = table.lowest + std::int32_t(i);
            drawn.counts[classes_[stage]] = count;
            left -= count;
        }
        drawn.counts[classes_.back()] = left;
    } while (!Accepted(below, length, drawn));
    return drawn;
}

template <class Char, class Below>
void TCountedDraw::Place(const TByClass<std::int32_t> &counts, Char *password, std::int32_t length,
                         Below &&below) const {
    // Each class's characters in class order, then shuffled (Fisher and
    // Yates): every arrangement of the classes as likely, with no branch
    // that follows a class.
    Char *next = password;
    for (const std::size_t c : classes_) {
        const std::vector<char16_t> &chars = chars_[c];
        for (std::int32_t i = 0; i < counts[c]; ++i)
            *next++ = Char(chars[below(std::uint32_t(chars.size()))]);
    }
    for (std::int32_t i = length - 1; i > 0; --i)
        std::swap(password[i], password[below(std::uint32_t(i + 1))]);
}

template <class Source, class Char>
void TCountedDraw::Draw(Source &source, Char *password, std::int32_t length) const {
    const auto run = [&](auto &&below) {
        Place(DrawCounts(below, length).counts, password, length, below);
    };
    if constexpr (std::is_same_v<Source, runtime::TChaChaRandom>)
        run(TKeystreamDraws(source, TKeystreamReader::TAtEnd::HandBack));
    else
        run([&source](std::uint32_t n) { return source.RandomBelow(n); });
}

template <class Below>
bool TCountedDraw::Accepted(Below &below, std::int32_t length, const TDrawnCounts &drawn) const {
    std::uint32_t word = Word(below);
    if (!exactOnly_) {
        // The acceptance probability is the counts' probabilities over the
        // tables' shares, which the ratios hold, over C's margin.
        const long double scaled = drawn.ratio / (1 + kBoundMargin) * 0x1p32L;
        if (word + 1.0L <= scaled * (1 - kDecisionMargin))
            return true;
        if (word >= scaled * (1 + kDecisionMargin))
            return false;
    }
    // In whole numbers: the counts' probability P = N / W^length with N the
    // multinomial coefficient times each class's total weight to the power
    // of its count, the tables' share Q = A / T of the weights and totals
    // drawn, and C = M 2^E, so the probability is N T / (W^length A M 2^E).
    TBigUnsigned top(1);
    for (std::int32_t i = 2; i <= length; ++i)
        top *= std::uint32_t(i);
    for (const std::size_t c : classes_)
        for (std::int32_t i = 2; i <= drawn.counts[c]; ++i)
            top.DivideExactly(std::uint32_t(i));
    for (const std::size_t c : classes_)
        for (std::int32_t i = 0; i < drawn.counts[c]; ++i)
            top *= std::uint32_t(odds_.usable[c]) * odds_.weight[c];
    // C = M 2^E: the drawn passwords' probability of holding the rule over
    // its margin, in 63 bits rounded down (far less than the margin).
    int exponent = 0;
    const long double fraction =
        std::frexp(holds_[std::size_t(length)] * (1 + kBoundMargin), &exponent);
    exponent -= 63;
    TBigUnsigned bottom(std::uint64_t(std::ldexp(fraction, 63)));
    for (std::int32_t i = 0; i < length; ++i)
        bottom *= std::uint32_t(odds_.TotalWeight());
    for (std::size_t stage = 0; stage + 1 < classes_.size(); ++stage) {
        top *= drawn.totals[stage];
        bottom *= drawn.weights[stage];
    }
    if (exponent < 0)
        top <<= std::uint32_t(-exponent);
    else
        bottom <<= std::uint32_t(exponent);
    // The draw, u = word / 2^(32 t) and below the next, against top / bottom,
    // a word more at a time until it is clear which side it falls on.
    TBigUnsigned drawnWords(word);
    for (;;) {
        top <<= 32;
        TBigUnsigned next = drawnWords;
        next += 1;
        if (next * bottom <= top)
            return true;
        if (drawnWords * bottom >= top)
            return false;
        drawnWords <<= 32;
        drawnWords += Word(below);
    }
}

template void TCountedDraw::Draw(runtime::TRandomSource &, char16_t *, std::int32_t) const;
template void TCountedDraw::Draw(runtime::TChaChaRandom &, char *, std::int32_t) const;
