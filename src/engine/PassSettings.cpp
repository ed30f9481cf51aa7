/*
 * Maps the four class flags to and from class numbers, and clamps the numeric settings to their
 * limits.
 */
#include "engine/PassSettings.h"

#include <algorithm>

TChosenClasses ChosenClasses(const TPassSettings &settings) {
    return {settings.Char1, settings.Char2, settings.Char3, settings.Char4};
}

void SetChosenClasses(TPassSettings &settings, const TChosenClasses &chosen) {
    settings.Char1 = chosen[0];
    settings.Char2 = chosen[1];
    settings.Char3 = chosen[2];
    settings.Char4 = chosen[3];
}

// Each number is clamped on its own, so a length of 200 becomes 128, but a start of 100 with an
// end of 20 stays reversed.
TPassSettings WithinFieldLimits(TPassSettings s) {
    s.PasswordLengthFixed =
        std::clamp(s.PasswordLengthFixed, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthStart =
        std::clamp(s.PasswordLengthStart, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthEnd = std::clamp(s.PasswordLengthEnd, kPasswordLengthLow, kPasswordLengthHigh);
    s.Output = std::clamp(s.Output, kOutputLow, kOutputHigh);
    return s;
}
