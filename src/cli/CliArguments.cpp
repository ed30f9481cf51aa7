#include "cli/CliArguments.h"

#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "runtime/CodePage.h"
#include "runtime/ProgramArguments.h"
#include "storage/ListFile.h"

#include "engine/CharClasses.h"
#include "engine/Passphrase.h"
#include "engine/Strength.h"
#include "engine/Variety.h"
#include "engine/generator.h"
#include "workbook/Sheet.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using TAction = TCliCommand::TAction;

// The names of unknown options as they were typed: "-z", "--bogus".
QString TypedNames(const QStringList &names) {
    QStringList typed;
    for (const QString &name : names)
        typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return typed.join(QStringLiteral(", "));
}

// The parser's error in the program's words.
QString ParseError(const QCommandLineParser &parser) {
    // Unknown options come first because the parser lists them by name; other errors can be told
    // apart only by their text.
    if (!parser.unknownOptionNames().isEmpty())
        return SortenaCli::tr("Unknown option: %1").arg(TypedNames(parser.unknownOptionNames()));
    // Both patterns depend on Qt's English wording. If that wording differs, neither matches and
    // the last return passes Qt's text on whole.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        return SortenaCli::tr("%1 needs a value.").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        return SortenaCli::tr("%1 takes no value.").arg(m.captured(1));
    return SortenaCli::tr("The options cannot be read: %1").arg(error);
}

// The parser's option of a row. The parser's own help and errors are
// English: these are the program's.
QCommandLineOption ParserOption(const TCliOption &option) {
    QStringList names;
    if (*option.letter != '\0')
        names << QString::fromLatin1(option.letter);
    names << QString::fromLatin1(option.longName);
    return QCommandLineOption(names, QString(), QString::fromLatin1(option.valueName));
}

// The option that answers on its own (--help, --version), where one is
// given.
const TCliOption *GivenAnswer(const QCommandLineParser &parser) {
    for (const TCliOption &option : CliOptions())
        if (option.answersAlone && parser.isSet(QString::fromLatin1(option.longName)))
            return &option;
    return nullptr;
}

// An option's name as its usage errors give it: "-l", or "--crlf" where it
// has no letter.
QString ShortestName(const char *longName) {
    for (const TCliOption &option : CliOptions())
        if (qstrcmp(option.longName, longName) == 0 && *option.letter != '\0')
            return u'-' + QLatin1String(option.letter);
    return QStringLiteral("--") + QLatin1String(longName);
}

// Every other option given, each read into the command by its row, in the
// rows' order.
std::optional<TUsageError> ReadOptions(const QCommandLineParser &parser, TCliCommand &command) {
    for (const TCliOption &option : CliOptions()) {
        const QString name = QString::fromLatin1(option.longName);
        if (option.answersAlone || !parser.isSet(name))
            continue;
        if (*option.notWith != '\0' && parser.isSet(QString::fromLatin1(option.notWith)))
            return TUsageError{
                SortenaCli::tr("%1 and %2 cannot be given together.")
                    .arg(ShortestName(option.longName), ShortestName(option.notWith))};
        if (std::optional<TUsageError> error = option.read(parser.values(name), command))
            return error;
    }
    return std::nullopt;
}

// How the options go together: each check takes the command as its rows
// read it, and says what is wrong.
using TCheck = std::optional<TUsageError> (*)(const TCliCommand &command);

// --entropy makes no passwords, so nothing may say where or how they go,
// nor how the list is drawn (--unique): the bits it shows are one
// password's, which --unique would seem to change and does not.
std::optional<TUsageError> EntropyAlone(const TCliCommand &command) {
    if (command.action != TAction::Entropy)
        return std::nullopt;
    const std::pair<bool, const char *> placing[] = {{command.output.has_value(), "output"},
                                                     {command.names.has_value(), "names"},
                                                     {command.format.has_value(), "format"},
                                                     {command.unique, "unique"}};
    for (const auto &[given, name] : placing)
        if (given)
            return TUsageError{SortenaCli::tr("--entropy makes no passwords: leave out --%1.")
                                   .arg(QLatin1String(name))};
    return std::nullopt;
}

// Passphrases are made of words, not of the characters that the options
// of passwords choose.
std::optional<TUsageError> WordsAlone(const TCliCommand &command) {
    if (!command.words)
        return std::nullopt;
    const std::pair<bool, const char *> characters[] = {
        {command.classes.has_value(), "classes"}, {command.length.has_value(), "length"},
        {command.range.has_value(), "range"},     {command.exclude.has_value(), "exclude"},
        {command.noSimilar, "no-similar"},        {command.everyClass, "every-class"},
        {command.atLeast.has_value(), "at-least"}};
    for (const auto &[given, name] : characters)
        if (given)
            return TUsageError{SortenaCli::tr("%1 and %2 cannot be given together.")
                                   .arg(ShortestName("words"), ShortestName(name))};
    return std::nullopt;
}

// What only passphrases take.
std::optional<TUsageError> PassphraseOptions(const TCliCommand &command) {
    if (command.words)
        return std::nullopt;
    const std::pair<bool, const char *> options[] = {{command.separator.has_value(), "separator"},
                                                     {command.wordCase.has_value(), "word-case"},
                                                     {command.wordlist.has_value(), "wordlist"}};
    for (const auto &[given, name] : options)
        if (given)
            return TUsageError{SortenaCli::tr("--%1 goes with -w N, which makes passphrases.")
                                   .arg(QLatin1String(name))};
    return std::nullopt;
}

// Standard input is read once, for one list.
std::optional<TUsageError> OneStandardInput(const TCliCommand &command) {
    if (command.names && command.namesPath == "-" && command.wordlist &&
        command.wordlistPath == "-")
        return TUsageError{SortenaCli::tr(
            "Standard input gives one list: --names and --wordlist cannot both read it.")};
    return std::nullopt;
}

std::optional<TUsageError> NamesInTable(const TCliCommand &command) {
    if (command.names && command.format.value_or(TListFormat::Lines) == TListFormat::Lines)
        return TUsageError{SortenaCli::tr("--names pairs names with passwords in a table: "
                                          "give --format csv, tsv, json or xlsx.")};
    return std::nullopt;
}

std::optional<TUsageError> MarkOnTable(const TCliCommand &command) {
    if (command.bom && !IsTable(command.format.value_or(TListFormat::Lines)))
        return TUsageError{SortenaCli::tr("--bom goes with --format csv or tsv.")};
    return std::nullopt;
}

// A workbook is made into a file (standard output takes text only).
std::optional<TUsageError> WorkbookToFile(const TCliCommand &command) {
    if (!IsText(command.format.value_or(TListFormat::Lines)) &&
        command.action != TAction::Entropy && (!command.output || command.outputPath == "-"))
        return TUsageError{SortenaCli::tr("--format xlsx makes a workbook, which is no text for "
                                          "standard output: save it with -o FILE.")};
    return std::nullopt;
}

// The checks, in the order their errors are said.
constexpr TCheck kTogether[] = {EntropyAlone, WordsAlone,  PassphraseOptions, OneStandardInput,
                                NamesInTable, MarkOnTable, WorkbookToFile};

// The rows' names as the help shows them: "  -n, --count N", "      --crlf".
QString HelpNames(const TCliOption &option) {
    QString names = *option.letter != '\0'
                        ? QStringLiteral("  -%1, ").arg(QLatin1String(option.letter))
                        : QStringLiteral("      ");
    names += QStringLiteral("--") + QLatin1String(option.longName);
    if (*option.valueName != '\0')
        names += u' ' + QLatin1String(option.valueName);
    return names;
}

// The help's lines of the options: each one's names, and its help in the
// user's language from a column four places past the widest names on.
QString OptionLines() {
    qsizetype column = 0;
    for (const TCliOption &option : CliOptions())
        column = std::max(column, HelpNames(option).size() + 4);
    QString lines;
    for (const TCliOption &option : CliOptions()) {
        QString names = HelpNames(option).leftJustified(column);
        for (const QString &line : SortenaCli::tr(option.help).split(u'\n')) {
            lines += names + line + u'\n';
            names = QString(column, u' ');
        }
    }
    return lines;
}

// The stored settings with what the options say over them.
TPassSettings Overridden(TPassSettings s, const TCliCommand &command) {
    if (command.length) {
        s.LengthKind = 0;
        s.PasswordLengthFixed = *command.length;
    }
    if (command.range) {
        // Both bounds included: the window's range, whose larger bound is
        // never drawn, one higher.
        s.LengthKind = 1;
        s.PasswordLengthStart = command.range->first;
        s.PasswordLengthEnd = command.range->second + 1;
    }
    if (command.classes) {
        TChosenClasses chosen{};
        for (std::size_t c = 0; c < chosen.size(); ++c)
            chosen[c] = command.classes->contains(kClassLetters[c]);
        SetChosenClasses(s, chosen);
    }
    if (command.exclude)
        s.ExclusionChar = *command.exclude;
    if (command.noSimilar)
        s.ExclusionChar.append(QStringView(SimilarChars));
    return s;
}

// Why no run can start from the settings, in the options' words.
std::optional<TUsageError> RunRefused(const TPassSettings &s, const TStoredSettings &stored) {
    const std::optional<TRunRefusal> refusal = WhyRunCannotStart(s);
    if (!refusal)
        return std::nullopt;
    // Only stored settings can choose no class: -c takes at least one.
    if (*refusal == TRunRefusal::NoClassChosen)
        return TUsageError{SortenaCli::tr("The settings in %1 choose no characters for the "
                                          "passwords; choose them with -c (for example -c luds).")
                               .arg(stored.file.value_or(QString()))};
    return TUsageError{SortenaCli::tr("No character is left for the passwords; "
                                      "check the characters to leave out (-x, -s).")};
}

// Why --every-class cannot be kept: a chosen class with every character
// left out.
std::optional<TUsageError> EveryClassRefused(const TPassSettings &s) {
    const std::optional<TRuleRefusal> refusal = WhyRuleCannotHold(s, EveryChosenClass(s));
    if (refusal && refusal->kind == TRuleRefusal::TKind::ClassUnusable)
        return TUsageError{SortenaCli::tr("Every one of the %1 is left out, so no password can "
                                          "hold one as --every-class asks; check -x and -s.")
                               .arg(ClassName(refusal->charClass))};
    return std::nullopt;
}

// A usage error where `rows` passwords are more than the format holds (a
// workbook's sheet: a million rows and a header).
std::optional<TUsageError> RowsRefused(TListFormat format, std::int64_t rows) {
    if (format != TListFormat::Xlsx || rows < workbook::kSheetRows)
        return std::nullopt;
    return TUsageError{SortenaCli::tr("A worksheet holds %1 rows beside its header row: "
                                      "--format xlsx cannot hold %2 passwords.")
                           .arg(workbook::kSheetRows - 1)
                           .arg(rows)};
}

// Why --at-least cannot be kept, in its words.
std::optional<TUsageError> AtLeastRefused(const TPassSettings &s, const TClassRule &rule) {
    const std::optional<TRuleRefusal> refusal = WhyRuleCannotHold(s, rule);
    if (!refusal)
        return std::nullopt;
    const std::size_t c = refusal->charClass;
    switch (refusal->kind) {
    case TRuleRefusal::TKind::ClassNotChosen:
        return TUsageError{SortenaCli::tr("--at-least asks for %1, which the passwords are not "
                                          "made of; choose them with -c (add %2).")
                               .arg(ClassName(c), kClassLetters[c])};
    case TRuleRefusal::TKind::ClassUnusable:
        return TUsageError{SortenaCli::tr("Every one of the %1 is left out, so no password can "
                                          "hold them as --at-least asks; check -x and -s.")
                               .arg(ClassName(c))};
    case TRuleRefusal::TKind::TooManyCharacters:
        break;
    }
    return TUsageError{SortenaCli::tr("--at-least asks for %1 characters, more than the "
                                      "shortest password's %2.")
                           .arg(rule.Characters())
                           .arg(DrawnLengths(s).first)};
}

// The rule and the longest password of a request of passwords, or why
// its settings make none.
std::optional<TUsageError> PasswordsRefused(TCliRequest &request, const TCliCommand &command,
                                            const TStoredSettings &stored) {
    const TPassSettings &s = request.settings;
    if (std::optional<TUsageError> error = RunRefused(s, stored))
        return error;
    if (command.everyClass) {
        if (std::optional<TUsageError> error = EveryClassRefused(s))
            return error;
        request.rule = EveryChosenClass(s);
    }
    if (command.atLeast) {
        if (std::optional<TUsageError> error = AtLeastRefused(s, *command.atLeast))
            return error;
        request.rule = *command.atLeast;
    }
    request.longest = LongestPassword(s);
    return std::nullopt;
}

// The most that drawing again may cost: the draws of a list without
// repeats over those of the list.
constexpr long double kMostDrawsEach = 10;

// The digamma function for x > 0: its recurrence up to 10, then its
// asymptotic series, far more exact there than the counts need.
long double Digamma(long double x) {
    long double shifted = 0;
    for (; x < 10; x += 1)
        shifted -= 1 / x;
    const long double f = 1 / (x * x);
    return shifted + std::log(x) - 0.5L / x -
           f * (1.0L / 12 - f * (1.0L / 120 - f * (1.0L / 252)));
}

// Whether n passwords without repeats cost at most kMostDrawsEach draws
// each from passwords that repeat as often as `equal` equally likely ones:
// the expected draws, sum over i < n of equal / (equal - i) = equal
// (H(equal) - H(equal - n)) with H the harmonic numbers (digamma's, past
// the whole numbers), are at most kMostDrawsEach n (one password is always
// one draw). Where n is a small share of equal, -equal ln(1 - n / equal) is
// the same to far better than a part in a thousand, without the
// difference of two nearly equal numbers.
bool DrawsAffordable(long double n, long double equal) {
    if (n <= 1)
        return true;
    if (n > equal)
        return false;
    const long double draws = n < equal / 1000
                                  ? -equal * std::log1p(-n / equal)
                                  : equal * (Digamma(equal + 1) - Digamma(equal - n + 1));
    return draws <= kMostDrawsEach * n;
}

// The most passwords DrawsAffordable allows, and no more than `distinct`.
std::int64_t MostAffordable(long double distinct, long double equal) {
    // The cost for each grows with n, so the allowed counts run from 1 up to
    // the one sought; past the most a call makes, the most a call makes.
    std::int64_t low = 1;
    std::int64_t high = kMostPasswords + 1;
    if (distinct < (long double)high)
        high = std::int64_t(distinct) + 1;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (DrawsAffordable((long double)middle, equal) ? low : high) = middle;
    }
    return low;
}

// A number of passwords as the messages give it: whole up to 10^18.
QString CountText(long double n) {
    if (n < 1e18L)
        return QString::number(std::int64_t(std::llround(n)));
    return QString::number(double(n), 'g', 3);
}

TPassphraseSettings PassphraseOf(const TCliCommand &command) {
    TPassphraseSettings settings;
    settings.words = *command.words;
    if (command.separator)
        settings.separator = command.separator->toUtf8();
    return settings;
}

} // namespace

// Only the choice of classes is made here; length and count come from TPassSettings itself.
TPassSettings FirstTryDefaults() {
    TPassSettings s;
    TChosenClasses every;
    every.fill(true);
    SetChosenClasses(s, every);
    return s;
}

QString HelpText(const QString &settingsFile) {
    return SortenaCli::tr(
               "Usage: sortena-cli [OPTION]...\n"
               "Makes Sortena's passwords, one a line or as a table with account names,\n"
               "on standard output or into a file.\n"
               "The defaults are the settings that the Sortena window stores, read from\n"
               "  %1\n"
               "(sortena.ini beside the program; in your own folder where a package\n"
               "installed it or its folder may not be written); without them, every\n"
               "character class, 8 characters and 50 passwords. The options take\n"
               "precedence over them.")
               .arg(settingsFile) +
           QStringLiteral("\n\n") + SortenaCli::tr("Options:") + u'\n' + OptionLines() + u'\n' +
           SortenaCli::tr("Exit status: 0 success, 1 a failed write, 2 a usage error.\n"
                          "Manual: man sortena-cli") +
           u'\n';
}

std::optional<TUsageError> UniqueRefused(const TCliRequest &request) {
    if (!request.unique || (request.passphrase && !request.words))
        return std::nullopt;
    TPasswordVariety variety;
    if (request.passphrase) {
        variety.distinct =
            std::pow((long double)request.words->Count(), (long double)request.passphrase->words);
        variety.repeat = 1 / variety.distinct;
    } else {
        variety = PasswordVariety(request.settings, request.rule);
    }
    const auto n = (long double)request.count;
    const bool phrases = request.passphrase.has_value();
    if (n > variety.distinct)
        return TUsageError{(phrases
                                ? SortenaCli::tr("These settings make %1 different passphrases: "
                                                 "--unique cannot give %2.")
                                : SortenaCli::tr("These settings make %1 different passwords: "
                                                 "--unique cannot give %2."))
                               .arg(CountText(variety.distinct))
                               .arg(request.count)};
    const long double equal = 1 / variety.repeat;
    if (DrawsAffordable(n, equal))
        return std::nullopt;
    return TUsageError{
        (phrases ? SortenaCli::tr("These settings make %1 different passphrases, too few to draw "
                                  "%2 without a repeat in reasonable time: --unique gives at "
                                  "most %3 with them.")
                 : SortenaCli::tr("These settings make %1 different passwords, too few to draw "
                                  "%2 without a repeat in reasonable time: --unique gives at "
                                  "most %3 with them."))
            .arg(CountText(variety.distinct))
            .arg(request.count)
            .arg(MostAffordable(variety.distinct, equal))};
}

QString StrengthText(const TCliRequest &request) {
    // A request is made only where a run can start, so there is a value.
    const double bits = request.passphrase && request.words
                            ? PassphraseEntropyBits(*request.passphrase, *request.words)
                            : PasswordEntropyBits(request.settings, request.rule).value_or(0);
    return SortenaCli::tr("%1 bits").arg(QString::number(bits, 'f', 2)) + u'\n';
}

std::variant<TCliCommand, TUsageError> ParseCommandLine(const QList<QByteArray> &argv) {
    // As text that gives back the bytes of every argument, so that a file
    // name that is no text in UTF-8 comes through the parser as it was given.
    QStringList arguments;
    for (const QByteArray &argument : argv)
        arguments << runtime::ArgumentText(argument);
    QCommandLineParser parser;
    for (const TCliOption &option : CliOptions())
        parser.addOption(ParserOption(option));
    if (!parser.parse(arguments))
        return TUsageError{ParseError(parser)};
    if (!parser.positionalArguments().isEmpty())
        return TUsageError{
            SortenaCli::tr("Unexpected argument: %1").arg(parser.positionalArguments().join(u' '))};
    TCliCommand command;
    if (const TCliOption *answer = GivenAnswer(parser)) {
        if (std::optional<TUsageError> error = answer->read({}, command))
            return *error;
        return command;
    }
    if (std::optional<TUsageError> error = ReadOptions(parser, command))
        return *error;
    for (const TCheck check : kTogether)
        if (std::optional<TUsageError> error = check(command))
            return *error;
    return command;
}

std::variant<TCliRequest, TUsageError> MakeRequest(const TCliCommand &command,
                                                   const TStoredSettings &stored) {
    TCliRequest request;
    request.settings = Overridden(WithinFieldLimits(stored.settings), command);
    const TPassSettings &s = request.settings;
    request.count = command.count.value_or(s.Output);
    if (command.words) {
        // The stored characters are not used, whatever they are.
        request.passphrase = PassphraseOf(command);
        request.wordCase = command.wordCase.value_or(TWordCase::Lower);
        request.wordlist = command.wordlist;
        request.wordlistPath = command.wordlistPath;
    } else if (std::optional<TUsageError> error = PasswordsRefused(request, command, stored)) {
        return *error;
    }
    request.format = command.format.value_or(TListFormat::Lines);
    if (std::optional<TUsageError> error = RowsRefused(request.format, request.count))
        return *error;
    request.bom = IsTable(request.format) && (command.bom || runtime::Utf8TablesNeedMark());
    request.names = command.names;
    request.namesPath = command.namesPath;
    if (command.output && command.outputPath != "-") {
        request.output = command.output;
        request.outputPath = command.outputPath;
    }
    request.lineEnd = command.crlf ? kListLineEnd.toByteArray() : QByteArrayLiteral("\n");
    request.unique = command.unique;
    // With names the count is theirs, known once they are read.
    if (!request.names)
        if (std::optional<TUsageError> error = UniqueRefused(request))
            return *error;
    return request;
}
