#pragma once

// The four character classes a password is made of, and what a run makes of
// the user's choices among them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The four character classes, numbered 0 to 3 as the items of the class list.
inline constexpr std::u16string_view LowerChars = u"abcdefghijklmnopqrstuvwxyz";
inline constexpr std::u16string_view UpperChars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::u16string_view DigitChars = u"0123456789";
inline constexpr std::u16string_view SymbolChars = u"!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./";
inline constexpr std::array<std::u16string_view, 4> CharClasses = {LowerChars, UpperChars,
                                                                   DigitChars, SymbolChars};

// The class number of each ASCII character; -1 for the characters of no
// class (the space, the controls).
constexpr std::array<std::int8_t, 128> ClassesOfAscii() {
    std::array<std::int8_t, 128> classOf{};
    classOf.fill(-1);
    for (std::size_t c = 0; c < CharClasses.size(); ++c)
        for (const char16_t ch : CharClasses[c])
            classOf[ch] = std::int8_t(c);
    return classOf;
}
inline constexpr std::array<std::int8_t, 128> ClassOfAscii = ClassesOfAscii();

// The look-alike characters that the window's Pattern1 appends to the
// exclusions (and the command line's --no-similar).
inline constexpr std::u16string_view SimilarChars = u"liIO01;:\"'";

// The chosen classes, by class number.
using TChosenClasses = std::array<bool, CharClasses.size()>;
// The ASCII characters that the exclusion text names: every class character
// is printable ASCII, so only these can exclude one.
using TExcludedTable = std::array<bool, 128>;
