#pragma once

// The four character classes a password is made of, and what a run makes of
// the user's choices among them.

#include <array>
#include <string_view>

// The four character classes, numbered 0 to 3 as the items of the class list.
inline constexpr std::u16string_view LowerChars = u"abcdefghijklmnopqrstuvwxyz";
inline constexpr std::u16string_view UpperChars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::u16string_view DigitChars = u"0123456789";
inline constexpr std::u16string_view SymbolChars = u"!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./";
inline constexpr std::array<std::u16string_view, 4> CharClasses = {LowerChars, UpperChars,
                                                                   DigitChars, SymbolChars};

// The look-alike characters that the window's Pattern1 appends to the
// exclusions (and the command line's --no-similar).
inline constexpr std::u16string_view SimilarChars = u"liIO01;:\"'";

// The chosen classes, by class number.
using TChosenClasses = std::array<bool, CharClasses.size()>;
// The ASCII characters that the exclusion text names: every class character
// is printable ASCII, so only these can exclude one.
using TExcludedTable = std::array<bool, 128>;
