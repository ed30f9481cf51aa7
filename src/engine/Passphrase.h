#pragma once

// Passphrases: words drawn from a word list, with a separator between them
// ("vowel-crisp-tiara-unsworn-ladle-scoff"), made as the passwords are:
// every draw through RandomBelow, in a buffer that is wiped, handed to a
// password destination.

#include "engine/PasswordDestination.h"
#include "engine/WordList.h"
#include "runtime/Random.h"

#include <QByteArray>

#include <cstdint>

// The fewest and the most words of a passphrase.
inline constexpr std::int32_t kPassphraseWordsLow = 3;
inline constexpr std::int32_t kPassphraseWordsHigh = 20;

struct TPassphraseSettings {
    std::int32_t words = 6;
    // What goes between two words (UTF-8): empty, a space or a few
    // printable characters.
    QByteArray separator = QByteArrayLiteral("-");

    bool operator==(const TPassphraseSettings &) const = default;
};

// No passphrase of these settings from `list` takes more bytes than this.
qsizetype LongestPassphrase(const TPassphraseSettings &settings, const TWordList &list);

// Appends passphrases to `destination` until it holds `count` entries. Each
// is settings.words words of `list`, the first first, every one drawn on
// its own through RandomBelow(list.Count()), so uniformly, with the
// separator between two; it is made in one buffer for the run that is
// wiped when the run ends (TPasswordBuffer) and handed to the destination
// as UTF-8. The list must hold a word. Without a source the run draws from
// the process-wide generator.
void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination, runtime::TRandomSource &source);
void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination);

// The Shannon entropy, in bits, of the words of one passphrase:
// settings.words times log2 of the number of words, every word drawn
// uniformly and on its own. It is the passphrase's too where its words can
// be told apart again, as they can where no word holds the separator (a
// word list read from a file is checked for that).
double PassphraseEntropyBits(const TPassphraseSettings &settings, const TWordList &list);
