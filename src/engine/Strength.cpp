#include "engine/Strength.h"

#include "engine/ClassOdds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The entropy of a password of `length` characters (above zero) that holds
// the rule. With A that event, W the password, q_c the probability of class
// c at a position and p_c of each of its usable characters, H(W | A) =
// log2 P(A) - E[log2 P(W); A] / P(A), and log2 P(W) is the sum over W's
// characters of log2 p_c, so E[log2 P(W); A] = sum_c E[K_c; A] log2 p_c
// with K_c the count of class c. Of the passwords that hold the rule, those
// with a character of class c at the first position weigh q_c times the
// passwords of one character less that hold it with one of class c fewer,
// so E[K_c; A] = length q_c P(A of length - 1, one of c fewer). The sums
// are worked out once for every length up to the longest.
class TConditionedEntropy {
public:
    TConditionedEntropy(const TClassOdds &odds, const TClassRule &rule, std::int32_t longest)
        : odds_(odds), q_(odds.Classes()),
          holds_(q_, rule.atLeast, longest), fewer_{Fewer(rule, 0, longest),
                                                    Fewer(rule, 1, longest),
                                                    Fewer(rule, 2, longest),
                                                    Fewer(rule, 3, longest)} {}

    double Of(std::int32_t length) const {
        const long double holds = holds_.All(length);
        long double logSum = 0;
        for (std::size_t c = 0; c < q_.size(); ++c)
            if (odds_.usable[c] > 0)
                logSum += length * q_[c] * fewer_[c].All(length - 1) * std::log2(odds_.each[c]);
        return double(std::log2(holds) - logSum / holds);
    }

private:
    TCountSums Fewer(const TClassRule &rule, std::size_t c, std::int32_t longest) const {
        TByClass<std::int32_t> fewer = rule.atLeast;
        fewer[c] = std::max(fewer[c] - 1, 0);
        return {q_, fewer, longest};
    }

    const TClassOdds &odds_;
    const TByClass<long double> q_;
    const TCountSums holds_;
    const std::array<TCountSums, 4> fewer_;
};

} // namespace

std::optional<double> PasswordEntropyBits(const TPassSettings &settings, const TClassRule &rule) {
    if (WhyRunCannotStart(settings) || WhyRuleCannotHold(settings, rule))
        return std::nullopt;
    const TClassOdds odds = ClassOddsOf(settings);
    const TDrawnLengths lengths = DrawnLengths(settings);
    const TConditionedEntropy entropy(odds, rule, std::max(LongestPassword(settings), 1));
    // Every length is a different password but those of no characters,
    // which are all the empty one.
    const double m = double(lengths.count);
    std::int64_t empty = 0;
    double bits = 0;
    for (std::int64_t i = 0; i < lengths.count; ++i) {
        const auto length = std::int32_t(lengths.first + i);
        if (length <= 0) {
            ++empty;
            continue;
        }
        bits += (std::log2(m) + entropy.Of(length)) / m;
    }
    if (empty > 0)
        bits -= double(empty) / m * std::log2(double(empty) / m);
    return bits;
}
