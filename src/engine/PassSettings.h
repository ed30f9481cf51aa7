#pragma once

#include "engine/CharClasses.h"

#include <QString>

#include <cstdint>
#include <optional>

// The ten user settings, one field per settings key, each named as its key.
// The initial values are the defaults that a missing key falls back to.
struct TPassSettings {
    bool Char1 = false; // lowercase letters
    bool Char2 = false; // uppercase letters
    bool Char3 = false; // digits
    bool Char4 = false; // symbols
    QString ExclusionChar;
    // 0 fixed length, 1 length range; absent when the window has neither
    // length kind selected.
    std::optional<std::int32_t> LengthKind = 0;
    std::int32_t PasswordLengthFixed = 8;
    std::int32_t PasswordLengthStart = 8;
    std::int32_t PasswordLengthEnd = 128;
    std::int32_t Output = 50;

    bool operator==(const TPassSettings &) const = default;
};

// The four class flags by class number (CharClasses): Char1 is class 0,
// lowercase letters, up to Char4, class 3, symbols. Every use of the flags
// as classes goes through these two.
TChosenClasses ChosenClasses(const TPassSettings &settings);
void SetChosenClasses(TPassSettings &settings, const TChosenClasses &chosen);

// The limits of the window's fields for the lengths and the count.
inline constexpr std::int32_t kPasswordLengthLow = 8;
inline constexpr std::int32_t kPasswordLengthHigh = 128;
inline constexpr std::int32_t kOutputLow = 1;
inline constexpr std::int32_t kOutputHigh = 50000;

// The settings as the window shows them once loaded: every number within its
// field's limits (the command line reads the stored settings so).
TPassSettings WithinFieldLimits(TPassSettings settings);

// The lengths a run draws its passwords' lengths from, each as likely as
// the others: `count` lengths from `first` on (one, in fixed mode).
struct TDrawnLengths {
    std::int32_t first = 0;
    std::int64_t count = 1;
};
TDrawnLengths DrawnLengths(const TPassSettings &settings);

// No password of a run with these settings is longer than this.
std::int32_t LongestPassword(const TPassSettings &settings);
