#pragma once

// The words of a list that sortena-cli draws passphrases from (--wordlist):
// UTF-8 text, one word a line, bare or after its dice numbers and a tab,
// checked line by line as it arrives.

#include "engine/WordList.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <variant>
#include <vector>

// The most words a list holds, and the longest word, in UTF-16 units.
inline constexpr qsizetype kMostWords = 1'000'000;
inline constexpr qsizetype kLongestWord = 100;

// What is wrong with a word list, and on which line (from 1).
struct TWordsFault {
    enum class TKind {
        NotUtf8,          // not UTF-8 text
        ControlCharacter, // a control character (a tab only after dice numbers)
        Invisible,        // a formatting character, which shows nothing
        NotText,          // no character of text (unassigned, private use)
        Space,            // a space of any width, or a line or paragraph separator
        NoWord,           // dice numbers and a tab, and no word after them
        TooLong,          // a word longer than kLongestWord, or a longer line
        Separator,        // the separator in the word
        Repeated,         // a word of an earlier line again
        TooFew,           // fewer than 2 words
        TooMany,          // more than the most
    } kind;
    std::int64_t line = 0;
    char32_t character = 0;     // the one refused, for Invisible and NotText
    std::int64_t firstLine = 0; // the word's first line, for Repeated
};

// How the words are written and what goes between them in a passphrase:
// each word is compared and kept in that case, and must not hold the
// separator (which would blur where one word ends and the next begins).
struct TWordRules {
    TWordCase wordCase = TWordCase::Lower;
    QByteArray separator;
};

// Reads the words of a text that comes in pieces, each line checked as it
// arrives: lines that end with LF or CR LF (the last one may end without),
// a leading byte-order mark ignored, empty lines skipped, dice numbers
// (decimal digits) and a tab before a word taken away. Every word must be
// UTF-8 text of at most kLongestWord UTF-16 units without a control, a
// formatting or a space character or any that is no text, hold no
// separator and differ from every other once written in the rules' case;
// there must be from 2 to `most` of them. A line is refused as soon as it
// is, and a line still arriving once it is longer than a word's line can be.
class TWordReader {
public:
    explicit TWordReader(TWordRules rules, qsizetype most = kMostWords);
    TWordReader(const TWordReader &) = delete;
    TWordReader &operator=(const TWordReader &) = delete;

    // Makes room for words of `bytes` in all, where the text's size is known
    // before it comes.
    void Reserve(qsizetype bytes);
    // Takes the next piece of the text; false once something is wrong, and
    // from then on (Finish tells what).
    bool Take(QByteArrayView piece);
    // The text has ended: its words, or what is wrong with them. Once.
    std::variant<TWordList, TWordsFault> Finish();

private:
    // A whole line, without its line feed.
    bool Line(QByteArrayView line);
    bool Checked(QStringView word);
    bool Fail(TWordsFault::TKind kind, char32_t character = 0, std::int64_t firstLine = 0);

    // The words' indexes, by their text.
    struct THash {
        const TWordList *words;
        std::size_t operator()(qsizetype index) const;
    };
    struct TSame {
        const TWordList *words;
        bool operator()(qsizetype a, qsizetype b) const;
    };

    TWordRules rules_;
    qsizetype most_;
    TWordList words_;
    std::vector<std::int64_t> lines_; // each word's line
    std::unordered_set<qsizetype, THash, TSame> seen_;
    std::optional<TWordsFault> fault_;
    // The line so far, and its number.
    QByteArray pending_;
    std::int64_t line_ = 1;
};
