#pragma once

// How likely each class and each of its characters is at a position of a
// password, and the sums over a password's class counts that the rules,
// the strength and the number of passwords are worked out from.
//
// A pass picks one of the four classes, then one of its characters, each
// uniformly, and keeps the character when the class is chosen and the
// character not excluded: a usable character's probability is proportional
// to one over its class's full size, and every usable character of a class
// is as likely as the others.

#include "engine/CharClasses.h"
#include "engine/PassSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T> using TByClass = std::array<T, CharClasses.size()>;

struct TClassOdds {
    // The usable characters of each class; none for a class not chosen.
    TByClass<std::int32_t> usable{};
    // Each usable character's weight as a whole number, in proportion to its
    // probability (the least common multiple of the classes' sizes over its
    // class's size), and the probability itself.
    TByClass<std::uint32_t> weight{};
    TByClass<long double> each{};

    // The probability of the class at a position, and the sum of the
    // usable characters' weights.
    long double Class(std::size_t c) const { return usable[c] * each[c]; }
    TByClass<long double> Classes() const;
    std::uint64_t TotalWeight() const;
};
TClassOdds ClassOddsOf(const TPassSettings &settings);

// The chosen classes that keep a usable character.
TChosenClasses UsableClasses(const TPassSettings &settings);

// Sums over the class counts k (k_c characters of class c) of passwords of
// n characters that hold at least `atLeast[c]` of each class c, of the
// terms n! / prod k_c! * prod x_c^k_c. With x the classes' probabilities
// the sum is the probability that a drawn password holds the rule; with x
// the usable characters' counts it is the number of such passwords.
// Worked out for every n up to `longest`, class by class from the last,
// so that the counts can be drawn a class at a time.
class TCountSums {
public:
    TCountSums(const TByClass<long double> &x, const TByClass<std::int32_t> &atLeast,
               std::int32_t longest);

    // The sum over the counts of classes c and after, of n characters (c
    // may be the number of classes: 1 for n = 0, else 0).
    long double From(std::size_t c, std::int32_t n) const {
        return from_[c * stride_ + std::size_t(n)];
    }
    // Its term for j characters of class c: C(n, j) x_c^j From(c + 1, n - j).
    long double Term(std::size_t c, std::int32_t n, std::int32_t j) const;
    // The whole sum for n characters.
    long double All(std::int32_t n) const { return From(0, n); }
    // The fewest characters of class c.
    std::int32_t AtLeast(std::size_t c) const { return atLeast_[c]; }

private:
    long double Binomial(std::int32_t n, std::int32_t j) const {
        return binomial_[std::size_t(n) * stride_ + std::size_t(j)];
    }

    TByClass<std::int32_t> atLeast_;
    std::size_t stride_;
    std::vector<long double> binomial_;
    TByClass<std::vector<long double>> power_;
    std::vector<long double> from_;
};
