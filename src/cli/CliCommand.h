#pragma once

// What sortena-cli's options say, each read on its own (CliOptions), before
// they are checked together and made a request (CliArguments).

#include "cli/ListFormat.h"
#include "engine/CharClasses.h"
#include "engine/ClassRule.h"
#include "engine/WordList.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <utility>

// What is wrong with a command line, in the program's words.
struct TUsageError {
    QString message;
};

// The options of a command line, each checked on its own.
struct TCliCommand {
    enum class TAction { Generate, Entropy, Help, Version } action = TAction::Generate;
    std::optional<QString> settingsFile;
    std::optional<std::int64_t> count;
    std::optional<std::int32_t> length;
    // MIN and MAX as given, both included.
    std::optional<std::pair<std::int32_t, std::int32_t>> range;
    std::optional<QString> classes; // of "luds"
    std::optional<QString> exclude; // every -x, in order
    bool noSimilar = false;
    std::optional<QString> output;
    QByteArray outputPath; // -o's value as given, byte for byte
    bool crlf = false;
    bool everyClass = false;
    // At least so many characters of each class (--at-least).
    std::optional<TClassRule> atLeast;
    bool unique = false; // no password twice in the list
    std::optional<TListFormat> format;
    std::optional<QString> names; // --names as given ("-": standard input)
    QByteArray namesPath;         // and byte for byte
    bool bom = false;
    // Passphrases of this many words in place of passwords (-w), what goes
    // between their words, the words' case, and the list they are drawn
    // from ("-": standard input) as given and byte for byte.
    std::optional<std::int32_t> words;
    std::optional<QString> separator;
    std::optional<TWordCase> wordCase;
    std::optional<QString> wordlist;
    QByteArray wordlistPath;
};

// The most passwords one call makes.
inline constexpr std::int64_t kMostPasswords = 10'000'000;

// The letters of -c, by class number: lowercase, uppercase, digits, symbols.
inline constexpr QStringView kClassLetters = u"luds";
static_assert(kClassLetters.size() == CharClasses.size());
