/*
 * Turns the settings into what a run works from: class flags by number, numbers clamped to their
 * fields, and the span of lengths to draw.
 */
#include "engine/PassSettings.h"

#include <algorithm>
#include <cstdlib>

TChosenClasses ChosenClasses(const TPassSettings &settings) {
    return {settings.Char1, settings.Char2, settings.Char3, settings.Char4};
}

void SetChosenClasses(TPassSettings &settings, const TChosenClasses &chosen) {
    settings.Char1 = chosen[0];
    settings.Char2 = chosen[1];
    settings.Char3 = chosen[2];
    settings.Char4 = chosen[3];
}

TPassSettings WithinFieldLimits(TPassSettings s) {
    s.PasswordLengthFixed =
        std::clamp(s.PasswordLengthFixed, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthStart =
        std::clamp(s.PasswordLengthStart, kPasswordLengthLow, kPasswordLengthHigh);
    s.PasswordLengthEnd = std::clamp(s.PasswordLengthEnd, kPasswordLengthLow, kPasswordLengthHigh);
    s.Output = std::clamp(s.Output, kOutputLow, kOutputHigh);
    return s;
}

TDrawnLengths DrawnLengths(const TPassSettings &settings) {
    // An absent LengthKind compares unequal to 1, so it counts as fixed length.
    if (settings.LengthKind != 1)
        return {settings.PasswordLengthFixed, 1};
    const std::int32_t start = settings.PasswordLengthStart;
    const std::int32_t end = settings.PasswordLengthEnd;
    if (start == end)
        return {start, 1};
    // The bounds may come in either order, and the greater is not drawn: 8 and 128 give 120
    // lengths, 8 to 127. Subtracting in 64 bits keeps bounds far apart from overflowing.
    return {std::min(start, end), std::abs(std::int64_t(start) - end)};
}

std::int32_t LongestPassword(const TPassSettings &settings) {
    const TDrawnLengths lengths = DrawnLengths(settings);
    // Settings that were not clamped may hold a negative length, which gives 0 here.
    return std::int32_t(std::max<std::int64_t>(lengths.first + lengths.count - 1, 0));
}
