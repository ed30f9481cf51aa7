/*
 * Turns the values given to the command line's options into fields of the command, with a reader
 * function for every row of the table. A reader takes the values as text, checks them, and either
 * stores the result and returns nothing or returns a usage error. Readers of a single value take
 * the last one given, so a later one overrides an earlier one. They call constLast(), which needs
 * a list that is not empty. A reader judges its own option alone; what cannot be given together is
 * named in the rows.
 */
#include "cli/CliOptions.h"

#include "cli/CliText.h"
#include "engine/PassSettings.h"
#include "engine/Passphrase.h"
#include "runtime/ProgramArguments.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>

namespace {

using TAction = TCliCommand::TAction;
using TRead = std::optional<TUsageError>;

// A number of decimal digits only (no sign, no spaces, no 0x) within
// [low, high]; none for anything else.
std::optional<std::int64_t> Decimal(const QString &text, std::int64_t low, std::int64_t high) {
    // At most eighteen digits, so the largest value, 999999999999999999, fits in 64 bits and the
    // loop cannot overflow. Leading zeros count towards the eighteen.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        // Compared with the ASCII digits on purpose: QChar::isDigit() also accepts digits of other
        // scripts, which the subtraction below would turn into wrong numbers.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // The bounds are checked once the whole number is known, since a number such as 12 passes
    // through 1 on its way, which may lie below the low bound.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// An option that asks for something other than passwords (--entropy,
// --help, --version).
template <TAction action> TRead Act(const QStringList & /*values*/, TCliCommand &command) {
    // The action is a template argument, so that an instance has the plain signature a row's
    // function pointer needs. An action read later replaces this one.
    command.action = action;
    return std::nullopt;
}

// An option that says yes to something.
template <bool TCliCommand::*flag>
TRead Flag(const QStringList & /*values*/, TCliCommand &command) {
    // The member pointer picks the field at compile time, so one template serves all the yes-or-no
    // options. Giving such an option twice changes nothing.
    command.*flag = true;
    return std::nullopt;
}

// A file's name: the last one given, as text and byte for byte.
template <std::optional<QString> TCliCommand::*name, QByteArray TCliCommand::*path>
TRead FileName(const QStringList &values, TCliCommand &command) {
    // Both fields are set together from the same value, so the text and the bytes cannot name
    // different files.
    command.*name = values.constLast();
    command.*path = runtime::ArgumentBytes(values.constLast());
    return std::nullopt;
}

TRead ReadSettingsFile(const QStringList &values, TCliCommand &command) {
    command.settingsFile = values.constLast();
    return std::nullopt;
}

TRead ReadCount(const QStringList &values, TCliCommand &command) {
    // A value that cannot be read also clears a count set before, because the empty result is
    // stored before it is tested.
    command.count = Decimal(values.constLast(), 1, kMostPasswords);
    // The typed text goes in last: arg() replaces the lowest-numbered marker in the string so far,
    // so a value such as "%3" put in earlier would itself be replaced by the next call.
    if (!command.count)
        return TUsageError{SortenaCli::tr("The count must be a whole number from %1 to %2: %3")
                               .arg(1)
                               .arg(kMostPasswords)
                               .arg(values.constLast())};
    return std::nullopt;
}

std::optional<std::int32_t> Length(const QString &text) {
    // Decimal has already held the number within the password length bounds, so narrowing it to 32
    // bits loses nothing.
    const std::optional<std::int64_t> n = Decimal(text, kPasswordLengthLow, kPasswordLengthHigh);
    return n ? std::optional<std::int32_t>(std::int32_t(*n)) : std::nullopt;
}

TUsageError LengthError(const QString &text) {
    return TUsageError{SortenaCli::tr("A length must be a whole number from %1 to %2: %3")
                           .arg(kPasswordLengthLow)
                           .arg(kPasswordLengthHigh)
                           .arg(text)};
}

TRead ReadLength(const QStringList &values, TCliCommand &command) {
    command.length = Length(values.constLast());
    // The TRead around the error is needed: std::nullopt and TUsageError have no common type for
    // the conditional operator to settle on.
    return command.length ? std::nullopt : TRead(LengthError(values.constLast()));
}

TRead ReadRange(const QStringList &values, TCliCommand &command) {
    // Neither side may hold a hyphen, so exactly one is allowed: "8-12" gives 8 and 12, while
    // "8-", "-8-12" and "8-12-16" do not match. Whether the sides are numbers is left to Length.
    // Being static, the pattern is built once.
    static const QRegularExpression bounds(QStringLiteral("^([^-]+)-([^-]+)$"));
    const QString &text = values.constLast();
    const QRegularExpressionMatch match = bounds.match(text);
    if (!match.hasMatch())
        return TUsageError{SortenaCli::tr("Give the length range as MIN-MAX: %1").arg(text)};
    const std::optional<std::int32_t> low = Length(match.captured(1));
    const std::optional<std::int32_t> high = Length(match.captured(2));
    // The message quotes only the first bound that fails: "4-200" complains of 4, and "8-x" of x.
    if (!low || !high)
        return LengthError(!low ? match.captured(1) : match.captured(2));
    // Equal bounds pass, so "12-12" stands for a fixed length of 12.
    if (*low > *high)
        return TUsageError{
            SortenaCli::tr("The smaller bound of the length range comes first: %1").arg(text)};
    command.range = {*low, *high};
    return std::nullopt;
}

TRead ReadClasses(const QStringList &values, TCliCommand &command) {
    const QString &set = values.constLast();
    // Tested on its own because the loop below finds no wrong letter in an empty set and would let
    // it through.
    if (set.isEmpty())
        return TUsageError{SortenaCli::tr("Choose at least one of l u d s for the characters.")};
    // Only membership is checked: a letter given twice, as in "lld", is accepted, and the set is
    // stored as typed.
    for (const QChar c : set)
        if (!kClassLetters.contains(c))
            return TUsageError{SortenaCli::tr("Choose the characters with l u d s: %1").arg(set)};
    command.classes = set;
    return std::nullopt;
}

// Every -x counts, in the order given.
TRead ReadExclude(const QStringList &values, TCliCommand &command) {
    // The values are joined with nothing between them, since a separator would itself become an
    // excluded character: -x ab -x c gives "abc".
    command.exclude = values.join(QString());
    return std::nullopt;
}

// Class letters, each with a count or none (one), apart by commas: d2,s1.
TRead ReadAtLeast(const QStringList &values, TCliCommand &command) {
    const QString &text = values.constLast();
    // Built before the loop because two of its exits return it; it quotes the whole value, not
    // just the item that failed.
    const TUsageError malformed{
        SortenaCli::tr("Give --at-least as class letters of l u d s, each with a count, apart "
                       "by commas (for example d2,s1): %1")
            .arg(text)};
    TClassRule rule;
    // Marks the classes already seen, so that "d2,d3" is refused instead of the later count
    // quietly winning.
    TChosenClasses named{};
    for (const QString &item : text.split(u',')) {
        // The position in kClassLetters serves as the class number, here as an index and below in
        // ClassName, so the order of the letters must agree with both. An empty item, as in "d2,"
        // or an empty value, counts as malformed.
        const qsizetype c = item.isEmpty() ? -1 : kClassLetters.indexOf(item.front());
        if (c < 0)
            return malformed;
        const QString digits = item.mid(1);
        // A letter alone means one: "d2,s1" and "d2,s" give the same rule. "d0" is refused, since
        // the lowest count is 1.
        const std::optional<std::int64_t> count =
            digits.isEmpty() ? 1 : Decimal(digits, 1, kPasswordLengthHigh);
        if (!count)
            return malformed;
        // Both texts go into one arg() call, which fills the markers in a single pass, so a "%2"
        // within the typed text is left as it is.
        if (named[std::size_t(c)])
            return TUsageError{SortenaCli::tr("--at-least names the %1 twice: %2")
                                   .arg(ClassName(std::size_t(c)), text)};
        named[std::size_t(c)] = true;
        rule.atLeast[std::size_t(c)] = std::int32_t(*count);
    }
    // Stored only after the last item has passed, so a malformed value leaves the command's rule
    // untouched.
    command.atLeast = rule;
    return std::nullopt;
}

TRead ReadFormat(const QStringList &values, TCliCommand &command) {
    // As with the count, an unknown name leaves the format empty, even where an earlier value was
    // good.
    command.format = ListFormatNamed(values.constLast());
    if (!command.format)
        return TUsageError{SortenaCli::tr("The format is one of lines, csv, tsv, json and xlsx: %1")
                               .arg(values.constLast())};
    return std::nullopt;
}

TRead ReadWords(const QStringList &values, TCliCommand &command) {
    const std::optional<std::int64_t> words =
        Decimal(values.constLast(), kPassphraseWordsLow, kPassphraseWordsHigh);
    // The number is held in a local until it has passed, so a bad one does not disturb the
    // command.
    if (!words)
        return TUsageError{
            SortenaCli::tr("The number of words must be a whole number from %1 to %2: %3")
                .arg(kPassphraseWordsLow)
                .arg(kPassphraseWordsHigh)
                .arg(values.constLast())};
    command.words = std::int32_t(*words);
    return std::nullopt;
}

// The most characters between two words of a passphrase.
constexpr qsizetype kLongestSeparator = 4;

// A character that shows as itself: none of the controls, the formatting
// characters, the line and paragraph separators, and no unassigned or
// private one.
bool IsPrintable(char32_t code) {
    // Whatever is not listed passes, including combining marks and the space separators. A tab or
    // a line feed is a control and is refused.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Empty, a space, or a few printable characters.
TRead ReadSeparator(const QStringList &values, TCliCommand &command) {
    // Counted in code points, not UTF-16 units: four emoji beyond U+FFFF pass, though they take
    // eight units in a QString. An emoji sequence held together by U+200D is refused, as that
    // joiner is a formatting character. An empty value passes both tests.
    const QList<uint> characters = values.constLast().toUcs4();
    if (characters.size() > kLongestSeparator ||
        !std::all_of(characters.begin(), characters.end(),
                     [](uint code) { return IsPrintable(char32_t(code)); }))
        return TUsageError{SortenaCli::tr("The separator is at most %1 printable characters: %2")
                               .arg(kLongestSeparator)
                               .arg(values.constLast())};
    command.separator = values.constLast();
    return std::nullopt;
}

TRead ReadWordCase(const QStringList &values, TCliCommand &command) {
    const QString &name = values.constLast();
    // The comparison is exact, so "Title" or "UPPER" is refused.
    if (name == u"lower")
        command.wordCase = TWordCase::Lower;
    else if (name == u"upper")
        command.wordCase = TWordCase::Upper;
    else if (name == u"title")
        command.wordCase = TWordCase::Title;
    else
        return TUsageError{
            SortenaCli::tr("The word case is one of lower, upper and title: %1").arg(name)};
    return std::nullopt;
}

// clang-format off
constexpr TCliOption kOptions[] = {
    // The long name, the letter, the value's name, the help, the reading.
    {"count", "n", "N",
     QT_TRANSLATE_NOOP("SortenaCli", "how many passwords (1 to 10000000)"),
     ReadCount},
    {"length", "l", "N",
     QT_TRANSLATE_NOOP("SortenaCli", "a fixed length (8 to 128 characters)"),
     ReadLength, false, "range"},
    {"range", "r", "MIN-MAX",
     QT_TRANSLATE_NOOP("SortenaCli", "lengths from MIN to MAX, both included\n"
                                     "(8 to 128 characters)"),
     ReadRange},
    {"classes", "c", "SET",
     QT_TRANSLATE_NOOP("SortenaCli", "the characters to use: l lowercase, u uppercase,\n"
                                     "d digits, s symbols (for example -c lud)"),
     ReadClasses},
    {"exclude", "x", "CHARS",
     QT_TRANSLATE_NOOP("SortenaCli", "characters never to use (repeated: added up)"),
     ReadExclude},
    {"no-similar", "s", "",
     QT_TRANSLATE_NOOP("SortenaCli", "leave out the look-alikes too (l i I O 0 1 ; : \" ')"),
     Flag<&TCliCommand::noSimilar>},
    {"output", "o", "FILE",
     QT_TRANSLATE_NOOP("SortenaCli", "save into FILE as the window saves (CR LF lines,\n"
                                     "readable by you alone, replaced once complete);\n"
                                     "- is standard output, a device is written to"),
     FileName<&TCliCommand::output, &TCliCommand::outputPath>},
    {"crlf", "", "",
     QT_TRANSLATE_NOOP("SortenaCli", "end standard output's lines with CR LF too"),
     Flag<&TCliCommand::crlf>},
    {"every-class", "e", "",
     QT_TRANSLATE_NOOP("SortenaCli", "every chosen kind of character at least once in\n"
                                     "each password"),
     Flag<&TCliCommand::everyClass>},
    {"at-least", "", "CLASSES",
     QT_TRANSLATE_NOOP("SortenaCli", "at least so many characters of these classes in\n"
                                     "each password: class letters, each with a count,\n"
                                     "apart by commas (for example d2,s1)"),
     ReadAtLeast, false, "every-class"},
    {"unique", "", "",
     QT_TRANSLATE_NOOP("SortenaCli", "no password (or passphrase) twice in the list"),
     Flag<&TCliCommand::unique>},
    {"words", "w", "N",
     QT_TRANSLATE_NOOP("SortenaCli", "passphrases of N words (3 to 20) in place of\n"
                                     "passwords, from the EFF's large word list"),
     ReadWords},
    {"separator", "", "TEXT",
     QT_TRANSLATE_NOOP("SortenaCli", "what goes between a passphrase's words (- by\n"
                                     "default; empty, a space or up to 4 characters)"),
     ReadSeparator},
    {"word-case", "", "CASE",
     QT_TRANSLATE_NOOP("SortenaCli", "lower (the default), upper or title: how the\n"
                                     "words are written"),
     ReadWordCase},
    {"wordlist", "", "FILE",
     QT_TRANSLATE_NOOP("SortenaCli", "draw the words from FILE, one a line, bare or\n"
                                     "after dice numbers and a tab (UTF-8; - is\n"
                                     "standard input)"),
     FileName<&TCliCommand::wordlist, &TCliCommand::wordlistPath>},
    {"entropy", "", "",
     QT_TRANSLATE_NOOP("SortenaCli", "show how strong one password is with these\n"
                                     "settings, in bits, and make no passwords"),
     Act<TAction::Entropy>},
    {"format", "f", "FORMAT",
     QT_TRANSLATE_NOOP("SortenaCli", "lines (one password a line), csv, tsv, json, or\n"
                                     "xlsx (a workbook whose cells are all text; with -o)"),
     ReadFormat},
    {"names", "", "FILE",
     QT_TRANSLATE_NOOP("SortenaCli", "account names, one a line (UTF-8; - is standard\n"
                                     "input): a password for each, beside its name"),
     FileName<&TCliCommand::names, &TCliCommand::namesPath>},
    {"bom", "", "",
     QT_TRANSLATE_NOOP("SortenaCli", "start a CSV or TSV with UTF-8's byte-order mark\n"
                                     "(always on Windows, where spreadsheets need it)"),
     Flag<&TCliCommand::bom>},
    {"settings", "", "FILE",
     QT_TRANSLATE_NOOP("SortenaCli", "read the defaults from this settings file"),
     ReadSettingsFile},
    {"help", "h", "",
     QT_TRANSLATE_NOOP("SortenaCli", "show this help"),
     Act<TAction::Help>, true},
    {"version", "", "",
     QT_TRANSLATE_NOOP("SortenaCli", "show the version"),
     Act<TAction::Version>, true},
};
// clang-format on

} // namespace

std::span<const TCliOption> CliOptions() {
    // The table has static storage, so the span and the pointers in its rows stay valid for the
    // whole run.
    return kOptions;
}
