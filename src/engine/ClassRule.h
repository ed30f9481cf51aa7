#pragma once

// What every password of a run holds besides its draw: at least so many
// characters of each class. A password's length is drawn as always; its
// characters are then the draw's, conditioned on holding the rule, so that
// each password that holds it keeps its probability relative to the others
// of its length.

#include "engine/CharClasses.h"
#include "engine/PassSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct TClassRule {
    // The fewest characters of each class, by class number; all zero for
    // the draw alone.
    std::array<std::int32_t, CharClasses.size()> atLeast{};

    bool IsDrawAlone() const;
    // The characters that the rule asks for in all.
    std::int64_t Characters() const;

    bool operator==(const TClassRule &) const = default;
};

// One character of every chosen class.
TClassRule EveryChosenClass(const TPassSettings &settings);

// Why no password of a run with these settings can hold the rule: it asks
// for a class that is not chosen, or for one whose every character is
// excluded, or for more characters than the shortest password has.
struct TRuleRefusal {
    enum class TKind { ClassNotChosen, ClassUnusable, TooManyCharacters } kind;
    // The class, for the first two (the first such by class number).
    std::size_t charClass = 0;
};
std::optional<TRuleRefusal> WhyRuleCannotHold(const TPassSettings &settings,
                                              const TClassRule &rule);
