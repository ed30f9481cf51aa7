#pragma once

// What sortena-cli's command line asks for, read in two steps: the options
// themselves (ParseCommandLine), then the request they make of the stored
// settings (MakeRequest). Neither reads or writes anything. Every text is
// in English in the source, translated through the "sortena-cli" context.

#include "cli/ListFormat.h"
#include "engine/PassSettings.h"
#include "engine/generator.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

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
    std::optional<TListFormat> format;
    std::optional<QString> names; // --names as given ("-": standard input)
    QByteArray namesPath;         // and byte for byte
    bool bom = false;
};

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
    TClassRule rule = TClassRule::AsDrawn;
    TListFormat format = TListFormat::Lines;
    // A CSV or TSV output starts with UTF-8's byte-order mark.
    bool bom = false;
    // Where the names come from, as given and byte for byte; none without.
    std::optional<QString> names;
    QByteArray namesPath;
};

// The most passwords one call makes.
inline constexpr std::int64_t kMostPasswords = 10'000'000;

// The defaults without a settings file: the window's, with every class.
TPassSettings FirstTryDefaults();

// The arguments as the program got them (bytes, the program first). Names
// stay bytes: a file name that is no text in the user's encoding is used as
// given.
std::variant<TCliCommand, TUsageError> ParseCommandLine(const QList<QByteArray> &arguments);

// The stored settings as the window shows them, each overridden by an option.
std::variant<TCliRequest, TUsageError> MakeRequest(const TCliCommand &command,
                                                   const TStoredSettings &stored);

// The text of --help, in the user's language, naming the file the
// defaults are read from.
QString HelpText(const QString &settingsFile);

// What --entropy shows for a request: the strength of one of its
// passwords, in bits with two decimals and a full stop, in the user's
// language.
QString StrengthText(const TCliRequest &request);
