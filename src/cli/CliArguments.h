#pragma once

// What sortena-cli's command line asks for, read in two steps: the options
// themselves, as their rows (CliOptions) read them and as they go together
// (ParseCommandLine), then the request they make of the stored settings
// (MakeRequest). Neither reads or writes anything. Every text is
// in English in the source, translated through the "SortenaCli" context.

#include "cli/CliCommand.h"
#include "engine/PassSettings.h"
#include "engine/Passphrase.h"
#include "engine/WordList.h"
#include "engine/generator.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

// The stored settings a request starts from, and where they came from.
struct TStoredSettings {
    TPassSettings settings;
    // The file they were read from; none for the defaults of a program
    // without one (every class chosen).
    std::optional<QString> file;
};

// A run to make: the settings, how many passwords, and where they go.
struct TCliRequest {
    TPassSettings settings;
    std::int64_t count = 0;
    std::optional<QString> output; // standard output when none (or "-"), as shown
    QByteArray outputPath;         // the file's path as given, byte for byte
    QByteArray lineEnd;            // of standard output; a file's lines end with CR LF
    TClassRule rule;
    // No password twice in the list (--unique).
    bool unique = false;
    // The longest password the settings make, in characters (a
    // passphrase's in bytes): what the output's blocks and rows are
    // measured by.
    std::int32_t longest = 0;
    TListFormat format = TListFormat::Lines;
    // A CSV or TSV output starts with UTF-8's byte-order mark.
    bool bom = false;
    // Where the names come from, as given and byte for byte; none without.
    std::optional<QString> names;
    QByteArray namesPath;
    // Passphrases in place of passwords (-w): their settings, the case of
    // their words, and the word list's path as given and byte for byte
    // (none for the built-in list); none for passwords.
    std::optional<TPassphraseSettings> passphrase;
    TWordCase wordCase = TWordCase::Lower;
    std::optional<QString> wordlist;
    QByteArray wordlistPath;
    // The words, once read (ReadRequestWords).
    std::shared_ptr<const TWordList> words;
};

// The defaults without a settings file: the window's, with every class.
TPassSettings FirstTryDefaults();

// The arguments as the program got them (bytes, the program first). Names
// stay bytes: a file name that is no text in the user's encoding is used as
// given.
std::variant<TCliCommand, TUsageError> ParseCommandLine(const QList<QByteArray> &arguments);

// The stored settings as the window shows them, each overridden by an option.
std::variant<TCliRequest, TUsageError> MakeRequest(const TCliCommand &command,
                                                   const TStoredSettings &stored);

// Why --unique cannot give the request's count: fewer different passwords
// (or passphrases) than that, or so few that drawing the repeats again
// would cost more than ten times the run without it. None without
// --unique, and none for passphrases before their words are read; the
// count must be the names' where there are names (ReadRequestNames).
std::optional<TUsageError> UniqueRefused(const TCliRequest &request);

// The text of --help, in the user's language, naming the file the
// defaults are read from.
QString HelpText(const QString &settingsFile);

// What --entropy shows for a request: the strength of one of its
// passwords (or passphrases, once their words are read), in bits with two
// decimals and a full stop, in the user's language.
QString StrengthText(const TCliRequest &request);
