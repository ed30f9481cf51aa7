#pragma once

// How many different passwords a run can make, and how often two of them
// are the same: what a list without repeats can ask of it.

#include "engine/ClassRule.h"
#include "engine/PassSettings.h"

struct TPasswordVariety {
    // The different passwords a run can make under the rule.
    long double distinct = 0;
    // The probability that two passwords drawn on their own are the same
    // (the sum of the squares of the passwords' probabilities); its inverse
    // is how many different passwords of equal chances would repeat as
    // often.
    long double repeat = 0;
};

// Of a run that can start, under a rule that can hold (WhyRuleCannotHold).
TPasswordVariety PasswordVariety(const TPassSettings &settings, const TClassRule &rule);
