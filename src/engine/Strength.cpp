#include "engine/Strength.h"

#include "engine/CharClasses.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// One class as a pass draws it: how many of its characters may be used, and
// the probability of each of them in a password's position.
struct TClassDraw {
    int usable = 0;
    double each = 0;
};

std::vector<TClassDraw> ClassDraws(const TPassSettings &settings) {
    const TChosenClasses chosen = ChosenClasses(settings);
    std::vector<TClassDraw> draws;
    double total = 0;
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (!chosen[c])
            continue;
        TClassDraw draw;
        for (const char16_t ch : CharClasses[c])
            draw.usable += settings.ExclusionChar.contains(QChar(ch)) ? 0 : 1;
        // Kept with probability 1/4 * 1/size each; normalised below.
        draw.each = 1.0 / double(CharClasses[c].size());
        total += draw.usable * draw.each;
        draws.push_back(draw);
    }
    for (TClassDraw &draw : draws)
        draw.each /= total;
    return draws;
}

// The entropy of a password of `length` characters, each drawn on its own.
double DrawnEntropy(const std::vector<TClassDraw> &draws, std::int64_t length) {
    double perCharacter = 0;
    for (const TClassDraw &draw : draws)
        if (draw.usable > 0)
            perCharacter -= draw.usable * draw.each * std::log2(draw.each);
    return double(length) * perCharacter;
}

// The same conditioned on every class of `draws` being in the password.
// With A that event and W the password, H(W | A) = log2 P(A) - E[log2 P(W);
// A] / P(A), and both are sums over the sets T of classes, by inclusion and
// exclusion on "every character from T": P(A) = sum (-1)^(|C|-|T|) q_T^L
// and E[log2 P(W); A] = sum (-1)^(|C|-|T|) L q_T^(L-1) h_T, where q_T is
// the probability of a character of T and h_T the sum over T's characters
// of p log2 p.
double EveryClassEntropy(const std::vector<TClassDraw> &draws, std::int64_t length) {
    const std::size_t classes = draws.size();
    const std::size_t every = (std::size_t(1) << classes) - 1;
    // The terms of the set of classes `set`, signed.
    const auto terms = [&](std::size_t set) {
        double q = 0;
        double h = 0;
        std::size_t members = 0;
        for (std::size_t c = 0; c < classes; ++c) {
            if (!(set & (std::size_t(1) << c)))
                continue;
            ++members;
            q += draws[c].usable * draws[c].each;
            h += draws[c].usable * draws[c].each * std::log2(draws[c].each);
        }
        const double sign = (classes - members) % 2 == 0 ? 1.0 : -1.0;
        return std::pair{sign * std::pow(q, double(length)),
                         sign * double(length) * std::pow(q, double(length - 1)) * h};
    };
    // Every class's term first, the largest: its q is 1.
    auto [holds, logSum] = terms(every);
    for (std::size_t set = 1; set < every; ++set) {
        const auto [p, e] = terms(set);
        holds += p;
        logSum += e;
    }
    return std::log2(holds) - logSum / holds;
}

} // namespace

std::optional<double> PasswordEntropyBits(const TPassSettings &settings, TClassRule rule) {
    if (WhyRunCannotStart(settings))
        return std::nullopt;
    const std::vector<TClassDraw> draws = ClassDraws(settings);
    const TDrawnLengths lengths = DrawnLengths(settings);
    if (rule == TClassRule::EveryClass &&
        (UnusableChosenClass(settings) || lengths.first < std::int64_t(draws.size())))
        return std::nullopt;
    // Every length is a different password but those of no characters,
    // which are all the empty one.
    const double m = double(lengths.count);
    std::int64_t empty = 0;
    double bits = 0;
    for (std::int64_t i = 0; i < lengths.count; ++i) {
        const std::int64_t length = lengths.first + i;
        if (length <= 0) {
            ++empty;
            continue;
        }
        const double given = rule == TClassRule::EveryClass ? EveryClassEntropy(draws, length)
                                                            : DrawnEntropy(draws, length);
        bits += (std::log2(m) + given) / m;
    }
    if (empty > 0)
        bits -= double(empty) / m * std::log2(double(empty) / m);
    return bits;
}
