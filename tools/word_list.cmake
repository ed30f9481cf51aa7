# Makes the EFF's large word list, as Debian's diceware package installs it
# (wordlist_en_eff.txt: a line for each word, its five dice, a tab and the
# word), into a header of the engine's: kEffLargeWords, every word followed
# by a line feed, in the list's order. A list that is not that one (another
# number of lines, a line of another shape, a word twice) fails the build.
# Usage: cmake -DINPUT=wordlist_en_eff.txt -DOUTPUT=EffLargeWords.h -P word_list.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${INPUT}" lines)
set(words "")
set(text "")
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[1-6][1-6][1-6][1-6][1-6]\t([a-z][a-z-]*[a-z])$")
        message(FATAL_ERROR "${INPUT}, line ${number}, is not five dice, a tab and a word: "
                            "${line}")
    endif()
    list(APPEND words "${CMAKE_MATCH_1}")
    string(APPEND text "    \"${CMAKE_MATCH_1}\\n\"\n")
endforeach()
list(LENGTH words count)
list(REMOVE_DUPLICATES words)
list(LENGTH words distinct)
if(NOT count EQUAL 7776 OR NOT distinct EQUAL 7776)
    message(FATAL_ERROR "${INPUT} holds ${count} lines and ${distinct} words, "
                        "not the 7776 of the EFF's large word list")
endif()

set(header "// Made at build time from ${INPUT} by tools/word_list.cmake.
// The EFF's large word list (https://www.eff.org/dice), Copyright 2016
// Electronic Frontier Foundation, under the Creative Commons Attribution
// 3.0 United States licence (CC BY 3.0 US).
#pragma once

inline constexpr char kEffLargeWords[] =
${text};
")
# Written only where it changed, so that nothing is built again for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${header}" @ONLY)
