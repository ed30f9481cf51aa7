#include "cli/CliArguments.h"

#include "cli/CliText.h"
#include "runtime/CodePage.h"
#include "runtime/ProgramArguments.h"
#include "storage/ListFile.h"

#include "engine/CharClasses.h"
#include "engine/Strength.h"
#include "engine/generator.h"
#include "workbook/Sheet.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The letters of -c, by class number: lowercase, uppercase, digits, symbols.
constexpr QStringView kClassLetters = u"luds";
static_assert(kClassLetters.size() == CharClasses.size());

// A number of decimal digits only (no sign, no spaces, no 0x) within
// [low, high]; none for anything else.
std::optional<std::int64_t> Decimal(const QString &text, std::int64_t low, std::int64_t high) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The names of unknown options as they were typed: "-z", "--bogus".
QString TypedNames(const QStringList &names) {
    QStringList typed;
    for (const QString &name : names)
        typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return typed.join(QStringLiteral(", "));
}

// The parser's error in the program's words.
QString ParseError(const QCommandLineParser &parser) {
    if (!parser.unknownOptionNames().isEmpty())
        return SortenaCli::tr("Unknown option: %1").arg(TypedNames(parser.unknownOptionNames()));
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(error); m.hasMatch())
        return SortenaCli::tr("%1 needs a value.").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(error); m.hasMatch())
        return SortenaCli::tr("%1 takes no value.").arg(m.captured(1));
    return SortenaCli::tr("The options cannot be read: %1").arg(error);
}

QCommandLineOption Option(const char *shortName, const char *longName, const char *value = "") {
    QStringList names;
    if (*shortName)
        names << QString::fromLatin1(shortName);
    names << QString::fromLatin1(longName);
    return QCommandLineOption(names, QString(), QString::fromLatin1(value));
}

// A class as the messages name it, by class number.
QString ClassName(std::size_t c) {
    switch (c) {
    case 0:
        return SortenaCli::tr("lowercase letters");
    case 1:
        return SortenaCli::tr("uppercase letters");
    case 2:
        return SortenaCli::tr("digits");
    default:
        return SortenaCli::tr("symbols");
    }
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

} // namespace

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
               "precedence over them.\n"
               "\n"
               "Options:\n"
               "  -n, --count N          how many passwords (1 to 10000000)\n"
               "  -l, --length N         a fixed length (8 to 128 characters)\n"
               "  -r, --range MIN-MAX    lengths from MIN to MAX, both included\n"
               "                         (8 to 128 characters)\n"
               "  -c, --classes SET      the characters to use: l lowercase, u uppercase,\n"
               "                         d digits, s symbols (for example -c lud)\n"
               "  -x, --exclude CHARS    characters never to use (repeated: added up)\n"
               "  -s, --no-similar       leave out the look-alikes too (l i I O 0 1 ; : \" ')\n"
               "  -o, --output FILE      save into FILE as the window saves (CR LF lines,\n"
               "                         readable by you alone, replaced once complete);\n"
               "                         - is standard output, a device is written to\n"
               "      --crlf             end standard output's lines with CR LF too\n"
               "  -e, --every-class      every chosen kind of character at least once in\n"
               "                         each password\n"
               "      --entropy          show how strong one password is with these\n"
               "                         settings, in bits, and make no passwords\n"
               "  -f, --format FORMAT    lines (one password a line), csv, tsv, json, or\n"
               "                         xlsx (a workbook whose cells are all text; with -o)\n"
               "      --names FILE       account names, one a line (UTF-8; - is standard\n"
               "                         input): a password for each, beside its name\n"
               "      --bom              start a CSV or TSV with UTF-8's byte-order mark\n"
               "                         (always on Windows, where spreadsheets need it)\n"
               "      --settings FILE    read the defaults from this settings file\n"
               "  -h, --help             show this help\n"
               "      --version          show the version\n"
               "\n"
               "Exit status: 0 success, 1 a failed write, 2 a usage error.\n"
               "Manual: man sortena-cli\n")
        .arg(settingsFile);
}

QString StrengthText(const TCliRequest &request) {
    // A request is made only where a run can start, so there is a value.
    const double bits = PasswordEntropyBits(request.settings, request.rule).value_or(0);
    return SortenaCli::tr("%1 bits").arg(QString::number(bits, 'f', 2)) + u'\n';
}

std::variant<TCliCommand, TUsageError> ParseCommandLine(const QList<QByteArray> &argv) {
    // As text that gives back the bytes of every argument, so that a file
    // name that is no text in UTF-8 comes through the parser as it was given.
    QStringList arguments;
    for (const QByteArray &argument : argv)
        arguments << runtime::ArgumentText(argument);
    QCommandLineParser parser;
    // The parser's own help and errors are English: these are the program's.
    const QCommandLineOption help = Option("h", "help");
    const QCommandLineOption version = Option("", "version");
    const QCommandLineOption count = Option("n", "count", "N");
    const QCommandLineOption length = Option("l", "length", "N");
    const QCommandLineOption range = Option("r", "range", "MIN-MAX");
    const QCommandLineOption classes = Option("c", "classes", "SET");
    const QCommandLineOption exclude = Option("x", "exclude", "CHARS");
    const QCommandLineOption noSimilar = Option("s", "no-similar");
    const QCommandLineOption output = Option("o", "output", "FILE");
    const QCommandLineOption crlf = Option("", "crlf");
    const QCommandLineOption settingsFile = Option("", "settings", "FILE");
    const QCommandLineOption everyClass = Option("e", "every-class");
    const QCommandLineOption entropy = Option("", "entropy");
    const QCommandLineOption format = Option("f", "format", "FORMAT");
    const QCommandLineOption names = Option("", "names", "FILE");
    const QCommandLineOption bom = Option("", "bom");
    parser.addOptions({help, version, count, length, range, classes, exclude, noSimilar, output,
                       crlf, settingsFile, everyClass, entropy, format, names, bom});
    if (!parser.parse(arguments))
        return TUsageError{ParseError(parser)};
    if (!parser.positionalArguments().isEmpty())
        return TUsageError{
            SortenaCli::tr("Unexpected argument: %1").arg(parser.positionalArguments().join(u' '))};

    TCliCommand command;
    if (parser.isSet(help)) {
        command.action = TCliCommand::TAction::Help;
        return command;
    }
    if (parser.isSet(version)) {
        command.action = TCliCommand::TAction::Version;
        return command;
    }
    if (parser.isSet(settingsFile))
        command.settingsFile = parser.value(settingsFile);
    if (parser.isSet(count)) {
        command.count = Decimal(parser.value(count), 1, kMostPasswords);
        if (!command.count)
            return TUsageError{SortenaCli::tr("The count must be a whole number from %1 to %2: %3")
                                   .arg(1)
                                   .arg(kMostPasswords)
                                   .arg(parser.value(count))};
    }
    if (parser.isSet(length) && parser.isSet(range))
        return TUsageError{SortenaCli::tr("-l and -r cannot be given together.")};
    const auto lengthError = [](const QString &text) {
        return TUsageError{SortenaCli::tr("A length must be a whole number from %1 to %2: %3")
                               .arg(kPasswordLengthLow)
                               .arg(kPasswordLengthHigh)
                               .arg(text)};
    };
    if (parser.isSet(length)) {
        const auto n = Decimal(parser.value(length), kPasswordLengthLow, kPasswordLengthHigh);
        if (!n)
            return lengthError(parser.value(length));
        command.length = std::int32_t(*n);
    }
    if (parser.isSet(range)) {
        static const QRegularExpression bounds(QStringLiteral("^([^-]+)-([^-]+)$"));
        const QString text = parser.value(range);
        const QRegularExpressionMatch match = bounds.match(text);
        if (!match.hasMatch())
            return TUsageError{SortenaCli::tr("Give the length range as MIN-MAX: %1").arg(text)};
        const auto low = Decimal(match.captured(1), kPasswordLengthLow, kPasswordLengthHigh);
        const auto high = Decimal(match.captured(2), kPasswordLengthLow, kPasswordLengthHigh);
        if (!low || !high)
            return lengthError(!low ? match.captured(1) : match.captured(2));
        if (*low > *high)
            return TUsageError{
                SortenaCli::tr("The smaller bound of the length range comes first: %1").arg(text)};
        command.range = {std::int32_t(*low), std::int32_t(*high)};
    }
    if (parser.isSet(classes)) {
        const QString set = parser.value(classes);
        if (set.isEmpty())
            return TUsageError{
                SortenaCli::tr("Choose at least one of l u d s for the characters.")};
        for (const QChar c : set)
            if (!kClassLetters.contains(c))
                return TUsageError{
                    SortenaCli::tr("Choose the characters with l u d s: %1").arg(set)};
        command.classes = set;
    }
    if (parser.isSet(exclude))
        command.exclude = parser.values(exclude).join(QString());
    command.noSimilar = parser.isSet(noSimilar);
    if (parser.isSet(output)) {
        command.output = parser.value(output);
        command.outputPath = runtime::ArgumentBytes(*command.output);
    }
    command.crlf = parser.isSet(crlf);
    command.everyClass = parser.isSet(everyClass);
    if (parser.isSet(format)) {
        command.format = ListFormatNamed(parser.value(format));
        if (!command.format)
            return TUsageError{
                SortenaCli::tr("The format is one of lines, csv, tsv, json and xlsx: %1")
                    .arg(parser.value(format))};
    }
    if (parser.isSet(names)) {
        command.names = parser.value(names);
        command.namesPath = runtime::ArgumentBytes(*command.names);
    }
    command.bom = parser.isSet(bom);
    if (parser.isSet(entropy)) {
        // It makes no passwords, so nothing that says where or how they go.
        for (const QCommandLineOption *option : {&output, &names, &format})
            if (parser.isSet(*option))
                return TUsageError{SortenaCli::tr("--entropy makes no passwords: leave out --%1.")
                                       .arg(option->names().constLast())};
        command.action = TCliCommand::TAction::Entropy;
    }
    const TListFormat chosenFormat = command.format.value_or(TListFormat::Lines);
    if (command.names && chosenFormat == TListFormat::Lines)
        return TUsageError{SortenaCli::tr("--names pairs names with passwords in a table: "
                                          "give --format csv, tsv, json or xlsx.")};
    if (command.bom && !IsTable(chosenFormat))
        return TUsageError{SortenaCli::tr("--bom goes with --format csv or tsv.")};
    if (!IsText(chosenFormat) && command.action != TCliCommand::TAction::Entropy &&
        (!command.output || command.outputPath == "-"))
        return TUsageError{SortenaCli::tr("--format xlsx makes a workbook, which is no text for "
                                          "standard output: save it with -o FILE.")};
    return command;
}

std::variant<TCliRequest, TUsageError> MakeRequest(const TCliCommand &command,
                                                   const TStoredSettings &stored) {
    TCliRequest request;
    TPassSettings &s = request.settings;
    s = WithinFieldLimits(stored.settings);
    request.count = command.count.value_or(s.Output);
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
    if (const std::optional<TRunRefusal> refusal = WhyRunCannotStart(s)) {
        // Only stored settings can choose no class: -c takes at least one.
        if (*refusal == TRunRefusal::NoClassChosen)
            return TUsageError{
                SortenaCli::tr("The settings in %1 choose no characters for the passwords; "
                               "choose them with -c (for example -c luds).")
                    .arg(stored.file.value_or(QString()))};
        return TUsageError{SortenaCli::tr("No character is left for the passwords; "
                                          "check the characters to leave out (-x, -s).")};
    }
    if (command.everyClass) {
        if (const std::optional<std::size_t> unusable = UnusableChosenClass(s))
            return TUsageError{
                SortenaCli::tr("Every one of the %1 is left out, so no password can hold one "
                               "as --every-class asks; check -x and -s.")
                    .arg(ClassName(*unusable))};
        request.rule = TClassRule::EveryClass;
    }
    request.format = command.format.value_or(TListFormat::Lines);
    if (const std::optional<TUsageError> error = RowsRefused(request.format, request.count))
        return *error;
    request.bom = IsTable(request.format) && (command.bom || runtime::Utf8TablesNeedMark());
    request.names = command.names;
    request.namesPath = command.namesPath;
    if (command.output && command.outputPath != "-") {
        request.output = command.output;
        request.outputPath = command.outputPath;
    }
    request.lineEnd = command.crlf ? kListLineEnd.toByteArray() : QByteArrayLiteral("\n");
    return request;
}
