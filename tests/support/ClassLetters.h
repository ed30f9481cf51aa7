#pragma once

#include "engine/CharClasses.h"
#include "engine/PassSettings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Settings that choose the classes named by sortena-cli's letters (l u d s)
// and leave out `excluded`; the rest are the defaults.
inline TPassSettings ClassLetters(const char *letters, const QString &excluded) {
    TPassSettings s;
    s.Char1 = std::strchr(letters, 'l') != nullptr;
    s.Char2 = std::strchr(letters, 'u') != nullptr;
    s.Char3 = std::strchr(letters, 'd') != nullptr;
    s.Char4 = std::strchr(letters, 's') != nullptr;
    s.ExclusionChar = excluded;
    return s;
}

// The same of a fixed length `start`, or with `end` above zero, of the
// lengths of the range from `start` to `end` (the larger bound left out, as
// a run draws them).
inline TPassSettings ClassSettings(const char *letters, const QString &excluded, int start,
                                   int end = 0) {
    TPassSettings s = ClassLetters(letters, excluded);
    s.LengthKind = end == 0 ? 0 : 1;
    s.PasswordLengthFixed = start;
    s.PasswordLengthStart = start;
    s.PasswordLengthEnd = end;
    return s;
}

// The class number of a class character (l u d s: 0 to 3).
inline std::size_t ClassOf(char16_t ch) {
    return std::size_t(static_cast<std::uint8_t>(ClassOfAscii[ch]));
}
