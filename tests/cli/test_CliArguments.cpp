// sortena-cli's command line read in-process: the options, the request they
// make of the stored settings, and every usage error in the program's words
// (English, as no translation is installed here).
#include "cli/CliArguments.h"
#include "cli/WordsInput.h"
#include "engine/CharClasses.h"

#include <QtTest>

#include <cmath>

namespace {

// Words are cut at single spaces and empty ones dropped, so "" gives the program name alone. An
// empty value has to be written as in "--classes=", and a value holding a space cannot be written
// here at all; numbersWithSpaces builds its list by hand for that.
QList<QByteArray> Line(const char *line) {
    QList<QByteArray> arguments{"sortena-cli"};
    for (const QByteArray &word : QByteArray(line).split(' '))
        if (!word.isEmpty())
            arguments << word;
    return arguments;
}

// The stored settings the rows run against: two classes (or none), a range,
// from a file.
TStoredSettings Stored(bool anyClass) {
    TPassSettings s;
    // Char1 to Char4 stand for the letters l, u, d and s in that order, as requests() shows with
    // -c us. A row with stored classes and no -c therefore runs with lowercase letters and digits.
    s.Char1 = anyClass;
    s.Char3 = anyClass;
    s.ExclusionChar = QStringLiteral("abc");
    s.LengthKind = 1;
    // The bounds are stored high to low on purpose or not, and they are accepted: the shortest
    // password is then 12, the number the "at least more than the shortest" row expects. Only -r
    // insists on the smaller bound first.
    s.PasswordLengthStart = 20;
    s.PasswordLengthEnd = 12;
    s.Output = 100;
    return {s, QStringLiteral("/opt/sortena/sortena.ini")};
}

// The request of a line, or the usage error's message.
std::variant<TCliRequest, TUsageError> Read(const char *line, const TStoredSettings &stored) {
    // An error can come from either step. Parsing judges the line by itself, and MakeRequest
    // judges it against the stored settings, so it runs only on a line that parsed.
    const auto command = ParseCommandLine(Line(line));
    if (const auto *error = std::get_if<TUsageError>(&command))
        return *error;
    return MakeRequest(std::get<TCliCommand>(command), stored);
}

// The entropy of 8 characters of luds with at least two digits and a
// symbol, over the class counts: each class is as likely at a position,
// and a character of a class of size s has probability 1 / (4 s).
double AtLeastTwoDigitsAndASymbol() {
    // In the order l, u, d, s, which the counts in k must follow. A given digit has probability
    // 1/40 at a position, a given symbol 1/128.
    const double sizes[] = {26, 26, 10, 32};
    double holds = 0;
    double logSum = 0;
    // Every split of the 8 characters: l, u, at least 2 digits, the rest
    // symbols (at least 1).
    for (int l = 0; l <= 8; ++l)
        for (int u = 0; l + u <= 8; ++u)
            for (int d = 2; l + u + d <= 7; ++d) {
                // At least 1, because the loop stops l + u + d at 7.
                const int sym = 8 - l - u - d;
                const int k[] = {l, u, d, sym};
                // Becomes the multinomial coefficient, the number of ways to lay the classes out
                // over the positions. For two of each class it is 40320 / (2 * 2 * 2 * 2) = 2520.
                double ways = 40320; // 8!
                double logP = 0;
                for (int c = 0; c < 4; ++c) {
                    // tgamma(n + 1) is n!, and gives 1 for a class that does not occur.
                    ways /= std::tgamma(k[c] + 1.0);
                    // Positions are drawn independently, so the logarithms add up to log2 of the
                    // probability of one particular password with these counts.
                    logP += k[c] * std::log2(1 / (4 * sizes[c]));
                }
                // The passwords of these counts, each of probability 2^logP.
                double passwords = ways;
                // Each position of a class can hold any of its characters. The sizes cancel
                // against those in logP: two of each class weigh 2520 / 4^8, about 0.038, in
                // total.
                for (int c = 0; c < 4; ++c)
                    passwords *= std::pow(sizes[c], k[c]);
                // Sums to P, the chance that a free draw meets the rule.
                holds += passwords * std::exp2(logP);
                // Sums p log2 p over the passwords that meet the rule, still with their
                // unconditioned probabilities; the last line rescales it.
                logSum += passwords * std::exp2(logP) * logP;
            }
    if (!(holds > 0))
        return 0; // no split: the test then fails on the value
    // Under the rule a password has probability p / P, so the entropy, minus the sum of (p / P)
    // log2(p / P), comes to log2 P minus (sum of p log2 p) / P.
    return std::log2(holds) - logSum / holds;
}

// The columns of the usage errors' tables, and a row of them.
void UsageColumns() {
    // QFETCH finds a column by its name and type, so these must match usageErrors(), and their
    // order must match the values UsageRow streams in.
    QTest::addColumn<bool>("storedClass");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
}
void UsageRow(const char *name, bool storedClass, const char *line, const char *error) {
    QTest::newRow(name) << storedClass << QString::fromUtf8(line) << QString::fromUtf8(error);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a twin named _data once for each row
// of that twin. Renaming one of a pair without the other breaks the link.
class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data() {
        UsageColumns();
        const auto row = UsageRow;
        // The line parses; it is MakeRequest that refuses it, and it names the file the settings
        // came from.
        row("no class in the stored settings", false, "-n 5",
            "The settings in /opt/sortena/sortena.ini choose no characters for the passwords; "
            "choose them with -c (for example -c luds).");
        row("every character excluded", true, "-c d -x 0123456789",
            "No character is left for the passwords; check the characters to leave out (-x, "
            "-s).");
        // Repeated -x options add up: neither half empties the digits by itself.
        row("every character excluded by two -x", true, "-c d -x 01234 -x 56789",
            "No character is left for the passwords; check the characters to leave out (-x, "
            "-s).");
        row("unknown option", true, "--bogus", "Unknown option: --bogus");
        row("unknown short option", true, "-z", "Unknown option: -z");
        row("count zero", true, "-n 0", "The count must be a whole number from 1 to 10000000: 0");
        // One above the largest count. The limit is that of -n; a stored count is held to 50000
        // instead, as requests() shows.
        row("count too large", true, "-n 10000001",
            "The count must be a whole number from 1 to 10000000: 10000001");
        row("count not a number", true, "-n 12x",
            "The count must be a whole number from 1 to 10000000: 12x");
        // Hexadecimal, a sign and an exponent are forms that common number conversions take, so
        // each has a row to show that it is refused and quoted as typed.
        row("count in hexadecimal", true, "-n 0x10",
            "The count must be a whole number from 1 to 10000000: 0x10");
        row("count with a sign", true, "-n +5",
            "The count must be a whole number from 1 to 10000000: +5");
        row("count with an exponent", true, "-n 1e3",
            "The count must be a whole number from 1 to 10000000: 1e3");
        row("count without a value", true, "-n", "-n needs a value.");
        // 7 and 129 are the nearest lengths outside the range of 8 to 128.
        row("length too short", true, "-l 7", "A length must be a whole number from 8 to 128: 7");
        row("length too long", true, "-l 129",
            "A length must be a whole number from 8 to 128: 129");
        row("range without its dash", true, "-r 12", "Give the length range as MIN-MAX: 12");
        // Only the bound at fault is quoted, 7 and not 7-20. In the next row each bound is valid
        // alone, so the whole range is quoted.
        row("range bound too short", true, "-r 7-20",
            "A length must be a whole number from 8 to 128: 7");
        row("range high to low", true, "-r 20-10",
            "The smaller bound of the length range comes first: 20-10");
        row("length and range", true, "-l 10 -r 8-9", "-l and -r cannot be given together.");
        // The = form gives an empty value, which is a different error from the missing value of
        // "-n" above.
        row("no class letter", true,
            "--classes=", "Choose at least one of l u d s for the characters.");
        row("unknown class letter", true, "-c lz", "Choose the characters with l u d s: lz");
        row("flag with a value", true, "--crlf=1", "--crlf takes no value.");
        row("stray argument", true, "-n 3 extra", "Unexpected argument: extra");
        // Letters are still left, so the "No character is left" error does not apply. It is the
        // rule of -e that cannot be met without a digit.
        row("every class, one with none left", true, "-e -c lud -x 0123456789",
            "Every one of the digits is left out, so no password can hold one as --every-class "
            "asks; check -x and -s.");
        // -x leaves 0 and 1, and -s has to take those two. The row fails if the rule is checked
        // before both exclusions are joined.
        row("every class, the last digits left out by -s", true,
            "--every-class -c ld -x 23456789 -s",
            "Every one of the digits is left out, so no password can hold one as "
            "--every-class asks; check -x and -s.");
        const char *atLeastError = "Give --at-least as class letters of l u d s, each with a "
                                   "count, apart by commas (for example d2,s1): ";
        // In turn: nothing, an empty part after a comma, an unknown letter, counts just below 1
        // and just above 128, the count before its letter, and a negative count. The = form keeps
        // the empty one from being dropped by Line.
        for (const char *classes : {"", "d2,", "x2", "d0", "d129", "2d", "d-1"})
            row(qPrintable(QStringLiteral("at least \"%1\"").arg(QLatin1String(classes))), true,
                qPrintable(QStringLiteral("--at-least=%1").arg(QLatin1String(classes))),
                qPrintable(QLatin1String(atLeastError) + QLatin1String(classes)));
        // A repeated class is refused, neither added up to 3 nor settled by the last one.
        row("at least a class twice", true, "--at-least d2,s1,d1",
            "--at-least names the digits twice: d2,s1,d1");
        // No -c here, so the classes are the stored lowercase letters and digits; l1 can be met
        // and u2 cannot.
        row("at least a class not chosen", true, "--at-least l1,u2",
            "--at-least asks for uppercase letters, which the passwords are not made of; choose "
            "them with -c (add u).");
        // The list names all 32 symbols of ASCII without the space, which Line would take as the
        // end of the word.
        row("at least a class left out", true,
            "-c lds -x !\"#$%&'()=~|`{+*}<>?_-^\\@[;:],./ --at-least s",
            "Every one of the symbols is left out, so no password can hold them as --at-least "
            "asks; check -x and -s.");
        // 5 + 4 + 4 = 13. Longer passwords of the stored range could hold them, but the rule has
        // to fit the shortest length too.
        row("at least more than the shortest", true, "-c lud --at-least l5,u4,d4",
            "--at-least asks for 13 characters, more than the shortest password's 12.");
        row("at least and every class", true, "-e --at-least d2",
            "--at-least and -e cannot be given together.");
        // The message names the long option even where the line used the short one.
        row("entropy with -o", true, "--entropy -o list.txt",
            "--entropy makes no passwords: leave out --output.");
        row("entropy with names", true, "--entropy --names names.txt",
            "--entropy makes no passwords: leave out --names.");
        row("entropy with a format", true, "--entropy -f json",
            "--entropy makes no passwords: leave out --format.");
        row("unknown format", true, "--format xml",
            "The format is one of lines, csv, tsv, json and xlsx: xml");
        // Without -f the format is lines, so this line and the next row, which says so, get the
        // same answer.
        row("names as lines", true, "--names names.txt",
            "--names pairs names with passwords in a table: give --format csv, tsv, json or "
            "xlsx.");
        row("names as lines, said so", true, "--names names.txt -f lines",
            "--names pairs names with passwords in a table: give --format csv, tsv, json or "
            "xlsx.");
        // No -o and "-o -" both mean standard output, and both are refused.
        row("a workbook to standard output", true, "-f xlsx",
            "--format xlsx makes a workbook, which is no text for standard output: save it with "
            "-o FILE.");
        row("a workbook to -", true, "-f xlsx -o -",
            "--format xlsx makes a workbook, which is no text for standard output: save it with "
            "-o FILE.");
        // A sheet has 1048576 rows and the header takes one, so this count is the first that does
        // not fit, though -n by itself allows it.
        row("more rows than a sheet holds", true, "-f xlsx -n 1048576 -o book.xlsx",
            "A worksheet holds 1048575 rows beside its header row: --format xlsx cannot hold "
            "1048576 passwords.");
        // Leaving out eight digits keeps 0 and 1, and 2^8 = 256 passwords of length 8, one fewer
        // than asked for.
        row("unique, more than the settings make", true, "-c d -x 23456789 -l 8 -n 257 --unique",
            "These settings make 256 different passwords: --unique cannot give 257.");
        // 5^8: the last few of every one cost more than ten draws each (the
        // harmonic numbers: 390625 (H(390625) - H(18)) <= 3906070).
        row("unique, every one of many", true, "-c d -x 56789 -l 8 -n 390625 --unique",
            "These settings make 390625 different passwords, too few to draw 390625 without a "
            "repeat in reasonable time: --unique gives at most 390607 with them.");
        // Two digits and two letters, the letters drawn far more seldom,
        // so that the list repeats as one of 19876.9 equally likely
        // passwords would; every password with both.
        row("unique, unequal chances under a rule", true,
            "--unique -e -c dl -x 23456789cdefghijklmnopqrstuvwxyz -l 8 -n 19877",
            "These settings make 65024 different passwords, too few to draw 19877 without a "
            "repeat in reasonable time: --unique gives at most 19876 with them.");
        row("entropy with unique", true, "--entropy --unique",
            "--entropy makes no passwords: leave out --unique.");
        row("a byte-order mark on lines", true, "--bom", "--bom goes with --format csv or tsv.");
        row("a byte-order mark on JSON", true, "--bom -f json",
            "--bom goes with --format csv or tsv.");
        row("a byte-order mark on a workbook", true, "--bom -f xlsx -o book.xlsx",
            "--bom goes with --format csv or tsv.");
    }
    void usageErrors() {
        QFETCH(bool, storedClass);
        QFETCH(QString, line);
        QFETCH(QString, error);
        const auto read = Read(line.toUtf8().constData(), Stored(storedClass));
        // QVERIFY leaves the function when it fails, so std::get below is not reached with a
        // request in hand and cannot throw.
        QVERIFY(std::holds_alternative<TUsageError>(read));
        QCOMPARE(std::get<TUsageError>(read).message, error);
    }

    // The same for passphrases.
    void passphraseUsageErrors_data() {
        UsageColumns();
        const auto row = UsageRow;
        const char *const wordsError = "The number of words must be a whole number from 3 to 20: ";
        // 2 and 21 lie just outside the range of 3 to 20, and +6 shows that a sign is refused here
        // as it is for -n.
        for (const char *words : {"2", "21", "0", "six", "+6"})
            row(qPrintable(QStringLiteral("words %1").arg(QLatin1String(words))), true,
                qPrintable(QStringLiteral("-w %1").arg(QLatin1String(words))),
                qPrintable(QLatin1String(wordsError) + QLatin1String(words)));
        // In this group the message puts -w first, whatever the order on the line and even where
        // it was written --words.
        row("words and classes", true, "-w 6 -c l", "-w and -c cannot be given together.");
        row("words and a length", true, "--words 6 -l 12", "-w and -l cannot be given together.");
        row("words and a range", true, "-w 6 -r 8-9", "-w and -r cannot be given together.");
        row("words and exclusions", true, "-w 6 -x abc", "-w and -x cannot be given together.");
        row("words and no look-alikes", true, "-w 6 -s", "-w and -s cannot be given together.");
        row("words and every class", true, "-e -w 6", "-w and -e cannot be given together.");
        row("words and at least", true, "-w 6 --at-least d2",
            "-w and --at-least cannot be given together.");
        row("a separator without words", true, "--separator .",
            "--separator goes with -w N, which makes passphrases.");
        row("a word case without words", true, "--word-case upper",
            "--word-case goes with -w N, which makes passphrases.");
        row("a word list without words", true, "--wordlist words.txt",
            "--wordlist goes with -w N, which makes passphrases.");
        // Five characters, one over the limit.
        row("a separator of five", true, "-w 6 --separator=.-.-.",
            "The separator is at most 4 printable characters: .-.-.");
        // Two characters, so the length is fine and the escape character alone is the reason. The
        // message repeats the value unchanged.
        row("a separator with a control character", true, "-w 6 --separator=\x1b[",
            "The separator is at most 4 printable characters: \x1b[");
        // This and the line separator below are single characters beyond ASCII, so a check for
        // ASCII control codes alone would let them through.
        row("a separator with a direction control", true, "-w 6 --separator=\u202e",
            "The separator is at most 4 printable characters: \u202e");
        row("a separator with a line separator", true, "-w 6 --separator=\u2028",
            "The separator is at most 4 printable characters: \u2028");
        row("an unknown word case", true, "-w 6 --word-case camel",
            "The word case is one of lower, upper and title: camel");
        row("names and words both from standard input", true, "-w 6 --wordlist - -f csv --names -",
            "Standard input gives one list: --names and --wordlist cannot both read it.");
    }
    // QFETCH reads the rows of the test that is running, so the same body works here as long as
    // both tables have the columns of UsageColumns.
    void passphraseUsageErrors() { usageErrors(); }

    // Numbers are decimal digits and nothing else, spaces included.
    void numbersWithSpaces() {
        for (const QString &count : {QStringLiteral(" 5"), QStringLiteral("5 ")}) {
            // Built without Line, which would drop the space. Parsing itself refuses the value; no
            // stored settings are involved.
            const auto command = ParseCommandLine({"sortena-cli", "-n", count.toUtf8()});
            QVERIFY(std::holds_alternative<TUsageError>(command));
        }
    }

    // The stored settings as the window shows them, each overridden by its
    // option and by nothing else.
    void requests() {
        TStoredSettings stored = Stored(true);
        // Stored values out of range are brought down to the limit, 500 to 128 and 60000 to 50000,
        // where an option with such a length would be refused.
        stored.settings.PasswordLengthFixed = 500;
        stored.settings.Output = 60000;
        const auto plain = std::get<TCliRequest>(Read("", stored));
        QCOMPARE(plain.count, 50000);
        QCOMPARE(plain.settings.PasswordLengthFixed, 128);
        QCOMPARE(plain.settings.LengthKind, 1);
        QCOMPARE(plain.lineEnd, QByteArray("\n"));
        QVERIFY(!plain.output);

        const auto all =
            std::get<TCliRequest>(Read("-n 7 -l 30 -c us -x XYZ -s --crlf -o list.txt", stored));
        QCOMPARE(all.count, 7);
        // -l turns the stored range into a fixed length.
        QCOMPARE(all.settings.LengthKind, 0);
        QCOMPARE(all.settings.PasswordLengthFixed, 30);
        // -c replaces the stored classes and does not add to them: l and d are switched off. The
        // outer parentheses keep the macro from splitting its arguments at the commas in the
        // braces.
        QCOMPARE((std::array{all.settings.Char1, all.settings.Char2, all.settings.Char3,
                             all.settings.Char4}),
                 (std::array{false, true, false, true}));
        // -x replaces the stored "abc", and -s appends the look-alikes after it; the comparison
        // depends on that order.
        QCOMPARE(all.settings.ExclusionChar,
                 QStringLiteral("XYZ") +
                     QString::fromUtf16(SimilarChars.data(), qsizetype(SimilarChars.size())));
        QCOMPARE(all.lineEnd, QByteArray("\r\n"));
        QCOMPARE(all.output, QStringLiteral("list.txt"));

        // Both bounds included: the window's range one higher.
        const auto range = std::get<TCliRequest>(Read("-r 9-16 -x A -x B", stored));
        QCOMPARE(range.settings.LengthKind, 1);
        QCOMPARE(range.settings.PasswordLengthStart, 9);
        // The settings hold the upper bound as one past the longest length, so 16 becomes 17.
        QCOMPARE(range.settings.PasswordLengthEnd, 17);
        QCOMPARE(range.settings.ExclusionChar, QStringLiteral("AB"));

        // "-" is standard output; without a file, every class.
        const auto first = std::get<TCliRequest>(Read("-o -", {FirstTryDefaults(), {}}));
        QVERIFY(!first.output);
        QVERIFY(first.settings.Char1 && first.settings.Char2 && first.settings.Char3 &&
                first.settings.Char4);
        QCOMPARE(first.count, 50);
        QCOMPARE(first.settings.PasswordLengthFixed, 8);
        QVERIFY(first.rule.IsDrawAlone());
        QCOMPARE(first.format, TListFormat::Lines);
        QVERIFY(!first.bom && !first.names);

        // The new options' requests: the rule, the format, the names' path
        // as given, a byte-order mark only on tables (and always on Windows).
        const auto table =
            std::get<TCliRequest>(Read("-e -f csv --names - --bom", {FirstTryDefaults(), {}}));
        // The rule is worked out from the request's own settings, that is, after the options have
        // been applied to them.
        QCOMPARE(table.rule, EveryChosenClass(table.settings));
        QCOMPARE(table.format, TListFormat::Csv);
        // Unlike -o, where "-" leaves output empty, --names keeps the "-", so that a list from
        // standard input differs from no list.
        QCOMPARE(table.names, QStringLiteral("-"));
        QCOMPARE(table.namesPath, QByteArray("-"));
        QVERIFY(table.bom);
        const auto tsv = std::get<TCliRequest>(Read("-f tsv", {FirstTryDefaults(), {}}));
        QCOMPARE(tsv.bom, QSysInfo::kernelType() == QLatin1String("winnt"));
        const auto json = std::get<TCliRequest>(Read("-f json", {FirstTryDefaults(), {}}));
        QVERIFY(!json.bom);
    }

    // -w asks for passphrases, whatever characters the stored settings
    // choose (none here), with the separator and the case as given.
    void passphraseRequests() {
        // The same stored settings without -w are refused for choosing no characters. The
        // separator defaults to a dash and the case to lower.
        const auto plain = std::get<TCliRequest>(Read("-w 6 -n 9", Stored(false)));
        QCOMPARE(plain.passphrase, (TPassphraseSettings{6, "-"}));
        QCOMPARE(plain.count, 9);
        QCOMPARE(plain.wordCase, TWordCase::Lower);
        // MakeRequest only notes what was asked for; the words come in a separate step,
        // ReadRequestWords, which later tests call after it.
        QVERIFY(!plain.wordlist && !plain.words);

        const auto all = std::get<TCliRequest>(Read(
            "--words=20 --separator=・ --word-case title --wordlist w.txt -f json", Stored(false)));
        // The separator is kept as UTF-8, where this one character takes three bytes.
        QCOMPARE(all.passphrase, (TPassphraseSettings{20, QStringLiteral("・").toUtf8()}));
        QCOMPARE(all.wordCase, TWordCase::Title);
        QCOMPARE(all.wordlist, QStringLiteral("w.txt"));
        QCOMPARE(all.wordlistPath, QByteArray("w.txt"));
        QCOMPARE(all.format, TListFormat::Json);

        // An empty separator is valid and is not replaced by the default dash.
        const auto empty = std::get<TCliRequest>(Read("-w 3 --separator=", Stored(true)));
        QCOMPARE(empty.passphrase, (TPassphraseSettings{3, ""}));
        QVERIFY(!std::get<TCliRequest>(Read("-n 3", Stored(true))).passphrase);
    }

    // The built-in words take every separator none of them holds; four hold
    // a dash, which is let through, as no two draws then read alike.
    void builtInWordsAndTheirSeparators_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("a dash") << QStringLiteral("-w 4 --separator -") << QString();
        QTest::newRow("a full stop") << QStringLiteral("-w 4 --separator .") << QString();
        QTest::newRow("inside drop-down")
            << QStringLiteral("-w 4 --separator p-d")
            << QStringLiteral("The built-in word \"drop-down\" holds the separator \"p-d\", "
                              "which would blur where a word ends; choose another with "
                              "--separator.");
        // The words are compared in the case asked for: T-S occurs only in the upper-case form of
        // the word, which is also the form the message quotes.
        QTest::newRow("inside T-SHIRT, in upper case")
            << QStringLiteral("-w 4 --word-case upper --separator T-S")
            << QStringLiteral("The built-in word \"T-SHIRT\" holds the separator \"T-S\", "
                              "which would blur where a word ends; choose another with "
                              "--separator.");
    }
    void builtInWordsAndTheirSeparators() {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const auto command = std::get<TCliCommand>(ParseCommandLine(Line(line.toUtf8())));
        auto request = std::get<TCliRequest>(MakeRequest(command, {FirstTryDefaults(), {}}));
        const std::optional<TUsageError> refused = ReadRequestWords(request);
        // No refusal is read as an empty string, which equals the null string of the accepted
        // rows.
        QCOMPARE(refused ? refused->message : QString(), error);
    }

    // --unique with passphrases and with names: refused once the words or
    // the names are known, by the number of them. Three words make 27
    // passphrases of three.
    void uniqueOnceKnown_data() {
        QTest::addColumn<QString>("line");
        // 0 leaves the count to the line's -n; any other number is the count that a list of names
        // would give.
        QTest::addColumn<int>("names");
        QTest::addColumn<QString>("error");
        // 3^3 = 27 passphrases, so 28 is the first count that cannot be reached.
        QTest::newRow("passphrases, more than they make")
            << QStringLiteral("-w 3 --unique -n 28") << 0
            << QStringLiteral("These settings make 27 different passphrases: --unique cannot "
                              "give 28.");
        // 27 H(27), about 105 draws for 27.
        QTest::newRow("passphrases, every one of them")
            << QStringLiteral("-w 3 --unique -n 27") << 0 << QString();
        QTest::newRow("names, more than the passwords")
            << QStringLiteral("-c d -x 23456789 -l 8 -f csv --unique") << 257
            << QStringLiteral("These settings make 256 different passwords: --unique cannot "
                              "give 257.");
        QTest::newRow("names, fewer than the passwords")
            << QStringLiteral("-c d -x 23456789 -l 8 -f csv --unique") << 200 << QString();
    }
    void uniqueOnceKnown() {
        QFETCH(QString, line);
        QFETCH(int, names);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString words = folder.filePath(QStringLiteral("words.txt"));
        QFile file(words);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ねこ\ndog\nemu\n");
        // Writes to a QFile are buffered; closing it puts the words on disk before they are read
        // back.
        file.close();
        QString full = line;
        if (line.startsWith(u"-w"))
            full += QStringLiteral(" --wordlist ") + words;
        else
            full += QStringLiteral(" --names names.txt");
        const auto command = std::get<TCliCommand>(ParseCommandLine(Line(full.toUtf8())));
        auto made = MakeRequest(command, Stored(true));
        // Nothing is refused before the count is known.
        QVERIFY(std::holds_alternative<TCliRequest>(made));
        auto &request = std::get<TCliRequest>(made);
        QVERIFY(!ReadRequestWords(request));
        // names.txt is not created, since nothing here reads it. Its number of names is set as the
        // count by hand before UniqueRefused is asked.
        if (names > 0)
            request.count = names;
        const std::optional<TUsageError> refused = UniqueRefused(request);
        QCOMPARE(refused.has_value(), !error.isEmpty());
        if (refused)
            QCOMPARE(refused->message, error);
    }

    // --entropy: the strength of the request's settings, in bits with two
    // decimals and a full stop.
    void strengthText_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // Each class is equally likely at a position, so a character gives 2 bits plus the mean
        // log2 of the sizes 26, 26, 10 and 32, about 6.43; eight give 51.45. An even draw from all
        // 94 characters would give 52.44.
        QTest::newRow("all classes, 8")
            << QStringLiteral("--entropy -c luds -l 8") << QStringLiteral("51.45 bits\n");
        // 10 * log2(10) = 33.22.
        QTest::newRow("ten digits, 10")
            << QStringLiteral("--entropy -c d -l 10") << QStringLiteral("33.22 bits\n");
        // Worked out by the class counts of every 8 characters: the
        // conditioned draw's entropy, log2 P(rule) less the expected log2
        // of a password's probability under it.
        QTest::newRow("two digits and a symbol of luds, 8")
            << QStringLiteral("--entropy -c luds -l 8 --at-least d2,s1")
            << QStringLiteral("%1 bits\n").arg(AtLeastTwoDigitsAndASymbol(), 0, 'f', 2);
        // Letters without a count are accepted. The rule shuts out some passwords, so the result
        // lies below the 51.45 of the free draw.
        QTest::newRow("one of each, as -e")
            << QStringLiteral("--entropy -c luds -l 8 --at-least l,u,d,s")
            << QStringLiteral("50.76 bits\n");
        // Only 9 is left, so there is a single password and log2(1) = 0. That is an answer, not an
        // error.
        QTest::newRow("one digit left")
            << QStringLiteral("--entropy -c d -x 012345678 -l 8") << QStringLiteral("0.00 bits\n");
        // Passphrases of the built-in list's 7776 words, five dice each:
        // log2(6^5) bits a word.
        for (const int words : {3, 6, 20})
            QTest::addRow("passphrase of %d", words)
                << QStringLiteral("--entropy --words %1").arg(words)
                << QStringLiteral("%1 bits\n").arg(words * 5 * std::log2(6.0), 0, 'f', 2);
        // The figure is written out, 6 * 12.925 = 77.55, so that one row does not lean on the
        // formula of the loop above.
        QTest::newRow("passphrase of 6, as asked for")
            << QStringLiteral("--entropy --words 6") << QStringLiteral("77.55 bits\n");
    }
    void strengthText() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        const auto command = std::get<TCliCommand>(ParseCommandLine(Line(line.toUtf8())));
        QCOMPARE(command.action, TCliCommand::TAction::Entropy);
        auto request = std::get<TCliRequest>(MakeRequest(command, {FirstTryDefaults(), {}}));
        // Goes before StrengthText, as passphrase rows are measured by the words; the rows of
        // characters pass through it without a refusal.
        QVERIFY(!ReadRequestWords(request));
        QCOMPARE(StrengthText(request), shown);
    }

    // The output's path as given, byte for byte, however the option is
    // written, and whatever values other options take.
    void outputPathAsGiven_data() {
        // Bytes and not QString, because \xff and \xfe are never valid in UTF-8 and decoding would
        // lose them.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("-o FILE") << QList<QByteArray>{"sortena-cli", "-o", "bad\xff.txt"}
                                 << QByteArray("bad\xff.txt");
        QTest::newRow("-oFILE") << QList<QByteArray>{"sortena-cli", "-obad\xfe.txt"}
                                << QByteArray("bad\xfe.txt");
        // -s and -o share one dash, and the last of them takes the next argument as its value.
        QTest::newRow("flags before it")
            << QList<QByteArray>{"sortena-cli", "-so", "a\xff"} << QByteArray("a\xff");
        QTest::newRow("--output=FILE")
            << QList<QByteArray>{"sortena-cli", "--output=b\xff"} << QByteArray("b\xff");
        // The first "-o" is the value of -x. A plain search of the arguments for -o would take
        // "--output" as the path.
        QTest::newRow("--output FILE, after an exclusion that looks like it")
            << QList<QByteArray>{"sortena-cli", "-x", "-o", "--output", "c\xff"}
            << QByteArray("c\xff");
        // A later -o replaces the earlier one, while repeated -x options add up.
        QTest::newRow("the last one")
            << QList<QByteArray>{"sortena-cli", "-o", "one", "-o", "two"} << QByteArray("two");
    }
    void outputPathAsGiven() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, path);
        const auto command = ParseCommandLine(arguments);
        QVERIFY(std::holds_alternative<TCliCommand>(command));
        QCOMPARE(std::get<TCliCommand>(command).outputPath, path);
        const auto request = MakeRequest(std::get<TCliCommand>(command), {FirstTryDefaults(), {}});
        // The request must carry the command's bytes on unchanged, not a path rebuilt from decoded
        // text.
        QCOMPARE(std::get<TCliRequest>(request).outputPath, path);
    }

    void helpAndVersion() {
        // --help decides the action even after another option has been read.
        const auto help = std::get<TCliCommand>(ParseCommandLine(Line("-n 3 --help")));
        QCOMPARE(help.action, TCliCommand::TAction::Help);
        const auto version = std::get<TCliCommand>(ParseCommandLine(Line("--version")));
        QCOMPARE(version.action, TCliCommand::TAction::Version);
        const QString text = HelpText(QStringLiteral("/home/u/.config/sortena/sortena.ini"));
        QVERIFY(text.contains(QStringLiteral("--settings FILE")));
        // The path given to HelpText stands on a line of its own, indented by two spaces.
        QVERIFY(text.contains(QStringLiteral("\n  /home/u/.config/sortena/sortena.ini\n")));
    }
};

// Runs the tests with a QCoreApplication and so without a display. The .moc file is included after
// it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_CliArguments.moc"
