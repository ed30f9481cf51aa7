#pragma once

#include "engine/PassSettings.h"
#include "engine/PasswordDestination.h"
#include "runtime/Exception.h"
#include "runtime/Random.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Raised by a run that would need a character when every character of every
// chosen class is excluded (or no class is chosen), so it could never finish.
class ENoUsableChars : public runtime::Exception {
public:
    ENoUsableChars();
};

// Whether some chosen class keeps at least one character that the exclusion
// text does not name.
bool HasUsableChars(const TPassSettings &settings);

// Why a run with these settings must not start: no class is chosen, or every
// character of the chosen classes is excluded (it could never finish).
enum class TRunRefusal { NoClassChosen, NoUsableChars };
std::optional<TRunRefusal> WhyRunCannotStart(const TPassSettings &settings);
// What the user is told of it.
QString RefusalMessage(TRunRefusal refusal);

// What every password of a run holds besides its draw.
enum class TClassRule {
    // The draw alone: a password may lack any class.
    AsDrawn,
    // Every chosen class at least once: a password's length is drawn as
    // always, then its characters are drawn again, all of them, until it
    // holds every chosen class, so that each password that does keeps its
    // probability relative to the others of its length.
    EveryClass,
};

// The first chosen class (by class number) whose every character is
// excluded: no password can hold it.
std::optional<std::size_t> UnusableChosenClass(const TPassSettings &settings);

// Raised by a run under TClassRule::EveryClass that could never finish: a
// chosen class has no usable character, or a password may be shorter than
// the number of chosen classes.
class EEveryClassImpossible : public runtime::Exception {
public:
    EEveryClassImpossible();
};

// The lengths a run draws its passwords' lengths from, each as likely as
// the others: `count` lengths from `first` on (one, in fixed mode).
struct TDrawnLengths {
    std::int32_t first = 0;
    std::int64_t count = 1;
};
TDrawnLengths DrawnLengths(const TPassSettings &settings);

// No password of a run with these settings is longer than this.
std::int32_t LongestPassword(const TPassSettings &settings);

// Appends passwords to `destination` until it holds settings.Output entries,
// drawing from `source`. LengthKind must be 0 or 1. A source with a
// keystream (the program's own generator, whatever type it is passed as)
// has it read directly (passes/StreamPasses.h); any other gives the run as
// it is defined, every draw through RandomBelow. Both make the same
// passwords from the same draws. Without a source the run draws from the
// process-wide generator.
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     runtime::TRandomSource &source, TClassRule rule = TClassRule::AsDrawn);
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     TClassRule rule = TClassRule::AsDrawn);
