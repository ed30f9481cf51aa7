#include "engine/ClassOdds.h"

#include <numeric>

namespace {

// Every class's size divides it: a usable character of a class of size s
// weighs this over s.
constexpr std::uint32_t SizesMultiple() {
    std::uint32_t multiple = 1;
    for (const std::u16string_view chars : CharClasses)
        multiple = std::lcm(multiple, std::uint32_t(chars.size()));
    return multiple;
}

} // namespace

std::uint64_t TClassOdds::TotalWeight() const {
    std::uint64_t total = 0;
    for (std::size_t c = 0; c < usable.size(); ++c)
        total += std::uint64_t(usable[c]) * weight[c];
    return total;
}

TByClass<long double> TClassOdds::Classes() const {
    TByClass<long double> classes{};
    for (std::size_t c = 0; c < classes.size(); ++c)
        classes[c] = Class(c);
    return classes;
}

TClassOdds ClassOddsOf(const TPassSettings &settings) {
    const TChosenClasses chosen = ChosenClasses(settings);
    TClassOdds odds;
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (!chosen[c])
            continue;
        for (const char16_t ch : CharClasses[c])
            odds.usable[c] += settings.ExclusionChar.contains(QChar(ch)) ? 0 : 1;
        odds.weight[c] = SizesMultiple() / std::uint32_t(CharClasses[c].size());
    }
    const auto total = static_cast<long double>(odds.TotalWeight());
    for (std::size_t c = 0; c < CharClasses.size(); ++c)
        if (odds.usable[c] > 0)
            odds.each[c] = odds.weight[c] / total;
    return odds;
}

TChosenClasses UsableClasses(const TPassSettings &settings) {
    const TClassOdds odds = ClassOddsOf(settings);
    TChosenClasses usable{};
    for (std::size_t c = 0; c < usable.size(); ++c)
        usable[c] = odds.usable[c] > 0;
    return usable;
}

TCountSums::TCountSums(const TByClass<long double> &x, const TByClass<std::int32_t> &atLeast,
                       std::int32_t longest)
    : atLeast_(atLeast), stride_(std::size_t(longest) + 1), binomial_(stride_ * stride_),
      from_((CharClasses.size() + 1) * stride_) {
    for (std::size_t n = 0; n < stride_; ++n) {
        binomial_[n * stride_] = 1;
        for (std::size_t j = 1; j <= n; ++j)
            binomial_[n * stride_ + j] = binomial_[(n - 1) * stride_ + j - 1] +
                                         (j < n ? binomial_[(n - 1) * stride_ + j] : 0);
    }
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        power_[c].assign(stride_, 1);
        for (std::size_t j = 1; j < stride_; ++j)
            power_[c][j] = power_[c][j - 1] * x[c];
    }
    from_[CharClasses.size() * stride_] = 1;
    for (std::size_t c = CharClasses.size(); c-- > 0;)
        for (std::int32_t n = 0; n <= longest; ++n) {
            long double sum = 0;
            for (std::int32_t j = atLeast_[c]; j <= n; ++j)
                sum += Term(c, n, j);
            from_[c * stride_ + std::size_t(n)] = sum;
        }
}

long double TCountSums::Term(std::size_t c, std::int32_t n, std::int32_t j) const {
    return Binomial(n, j) * power_[c][std::size_t(j)] * From(c + 1, n - j);
}
