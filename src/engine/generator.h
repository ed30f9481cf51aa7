#pragma once

#include "engine/ClassRule.h"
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

// Raised by a run under a rule that no password can hold
// (WhyRuleCannotHold), so it could never finish.
class EClassRuleImpossible : public runtime::Exception {
public:
    EClassRuleImpossible();
};

// Appends passwords to `destination` until it holds settings.Output entries,
// drawing from `source`. LengthKind must be 0 or 1. A source with a
// keystream (the program's own generator, whatever type it is passed as)
// has it read directly (passes/StreamPasses.h); any other gives the run as
// it is defined, every draw through RandomBelow. Both make the same
// passwords from the same draws. Every password holds `rule` (ClassRule.h),
// which must be able to hold (WhyRuleCannotHold). Without a source the run
// draws from the process-wide generator.
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     runtime::TRandomSource &source, const TClassRule &rule = {});
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     const TClassRule &rule = {});
