#pragma once

// A run's passwords under a class rule that its drawn passwords seldom
// hold, drawn straight from the rule's conditioned draw rather than drawn
// again until they hold it (which is as exact, but slow when the rule is
// rare: 8 characters of luds hold seven digits once in about 2,600 draws).
//
// A password's distribution is its class counts' and then, given them, an
// arrangement of the classes over the positions, every one as likely, and
// for each position one of its class's usable characters, each as likely.
// Only the counts' distribution changes under the rule, to the drawn
// counts' conditioned on the rule. So a password is drawn as:
//   1. its class counts, a class at a time from tables worked out for the
//      settings (the counts' conditioned distribution, in whole-number
//      weights that RandomBelow draws from exactly);
//   2. accepted with the probability that makes the tables' rounding
//      exact: P(counts) / (C * Q(counts)), the drawn counts' probability
//      over a bound C times the tables' own. It is decided in floating
//      point with a margin far wider than its error, and in whole numbers
//      in the rare case that a draw falls inside the margin; it is about
//      1 - 2^-16 for every count the tables draw often. Otherwise the
//      password starts again from its counts;
//   3. each class's characters, and their places: the characters in class
//      order, shuffled.
// Every draw goes through RandomBelow.

#include "engine/ClassOdds.h"
#include "engine/ClassRule.h"
#include "engine/PassSettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TCountedDraw {
public:
    // The lengths drawn so: where fewer than one drawn password in two
    // holds the rule, or every length (for tests that hold the two ways of
    // drawing to each other).
    enum class TLengths { SeldomHeld, Every };
    TCountedDraw(const TPassSettings &settings, const TClassRule &rule,
                 TLengths lengths = TLengths::SeldomHeld);

    // Whether passwords of this length are drawn so.
    bool IsDirect(std::int32_t length) const;

    // Makes the `length` characters of a password at `password`, of a
    // length for which IsDirect holds.
    template <class Source, class Char>
    void Draw(Source &source, Char *password, std::int32_t length) const;

    // Every acceptance is decided in whole numbers, to show in tests that
    // they decide as the floating point does.
    void DecideExactlyForTesting() { exactOnly_ = true; }

private:
    // The counts of class c among n characters: entry i for `lowest` + i
    // characters, with its weight's running total, and the ratio of its
    // probability to the weight's share.
    struct TCountTable {
        std::int32_t lowest = 0;
        std::vector<std::uint32_t> upTo;
        std::vector<long double> ratio;
    };
    const TCountTable &Table(std::size_t stage, std::int32_t n) const {
        return tables_[stage * stride_ + std::size_t(n)];
    }
    static TCountTable MakeTable(const TCountSums &sums, std::size_t c, std::int32_t n);

    // The class counts drawn for a password, and for each table drawn from
    // (in the order of classes_), the weight drawn and the table's total;
    // the product of the ratios drawn.
    struct TDrawnCounts {
        TByClass<std::int32_t> counts{};
        TByClass<std::uint32_t> weights{};
        TByClass<std::uint32_t> totals{};
        long double ratio = 1;
    };
    // Each draws through `below(n)`, RandomBelow's draws.
    template <class Below>
    bool Accepted(Below &below, std::int32_t length, const TDrawnCounts &drawn) const;
    template <class Below> TDrawnCounts DrawCounts(Below &below, std::int32_t length) const;
    // The characters of the counts and their places.
    template <class Char, class Below>
    void Place(const TByClass<std::int32_t> &counts, Char *password, std::int32_t length,
               Below &&below) const;

    TClassOdds odds_;
    // The classes with a usable character, by class number, and the
    // usable characters of each.
    std::vector<std::size_t> classes_;
    TByClass<std::vector<char16_t>> chars_;
    // The drawn passwords' probability of holding the rule, by length; the
    // bound C is this times 1 + kBoundMargin.
    std::vector<long double> holds_;
    // A table for every class but the last of classes_ (its count is what
    // is left) and every number of characters up to the longest.
    std::size_t stride_ = 0;
    std::vector<TCountTable> tables_;
    TLengths lengths_;
    bool exactOnly_ = false;
};
