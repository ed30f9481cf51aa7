/*
 * Adds up, over the drawn lengths, how many passwords hold the rule and how likely two separate
 * draws are to match, by running the same count sums with three class weights: probabilities,
 * character counts and squared probabilities.
 */
#include "engine/Variety.h"

#include "engine/ClassOdds.h"
#include "engine/PassSettings.h"

#include <cstddef>
#include <cstdint>

TPasswordVariety PasswordVariety(const TPassSettings &settings, const TClassRule &rule) {
    const TClassOdds odds = ClassOddsOf(settings);
    TByClass<long double> count{};
    TByClass<long double> squared{};
    for (std::size_t c = 0; c < count.size(); ++c) {
        count[c] = odds.usable[c];
        // Two draws agree at a position with the sum of the squared chances: 10 usable characters
        // at 0.1 each give 0.1.
        squared[c] = odds.usable[c] * odds.each[c] * odds.each[c];
    }
    const std::int32_t longest = LongestPassword(settings);
    const TCountSums holds(odds.Classes(), rule.atLeast, longest);
    const TCountSums passwords(count, rule.atLeast, longest);
    const TCountSums pairs(squared, rule.atLeast, longest);
    const TDrawnLengths lengths = DrawnLengths(settings);
    const auto m = static_cast<long double>(lengths.count);
    TPasswordVariety variety;
    std::int64_t empty = 0;
    for (std::int64_t i = 0; i < lengths.count; ++i) {
        const auto length = std::int32_t(lengths.first + i);
        if (length <= 0) {
            ++empty;
            continue;
        }
        // Given its length, a password's probability is its draw's over the
        // rule's.
        const long double p = holds.All(length);
        variety.distinct += passwords.All(length);
        // Both draws must pick this length (1 / m each) and both are conditioned on the rule, so
        // each divisor appears twice.
        variety.repeat += pairs.All(length) / (p * p) / (m * m);
    }
    // Every length of no characters makes the one empty password.
    if (empty > 0) {
        variety.distinct += 1;
        // With 2 empty lengths out of m = 4 this adds 0.25.
        variety.repeat += (empty / m) * (empty / m);
    }
    return variety;
}
