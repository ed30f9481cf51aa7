#pragma once

// The words of passphrases where no list is given: the EFF's large word
// list (2016), 7776 words of 3 to 9 letters, for five dice. It is taken from
// Debian's diceware package when the program is built and compiled into it,
// so that no file is needed at run time (tools/word_list.cmake).

#include "engine/WordList.h"

inline constexpr qsizetype kDefaultWordCount = 7776;

// The list, its words written in `wordCase`.
TWordList DefaultWords(TWordCase wordCase);
