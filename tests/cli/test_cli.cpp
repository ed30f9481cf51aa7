// The command-line program as a script runs it: a copy of the built program
// in a folder of its own, with or without the window's settings file beside
// it.
#include "engine/CharClasses.h"
#include "support/ClassLetters.h"
#include "support/CliRun.h"
#include "support/FileAccess.h"
#include "support/Files.h"
#include "support/SheetReading.h"
#include "support/ZipReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// The size is passed because a string view need not end with a NUL.
QString Chars(std::u16string_view chars) {
    return QString::fromUtf16(chars.data(), qsizetype(chars.size()));
}

// The characters that `classes` (a -c set) allows.
QString Allowed(const QString &classes) {
    QString allowed;
    // A letter's place here is its class's index in CharClasses: l is 0, u 1, d 2 and s 3. The
    // atLeast lists of classRuleInEveryPassword have the same order.
    const QString letters = QStringLiteral("luds");
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (classes.contains(letters[i]))
            allowed += Chars(CharClasses[std::size_t(i)]);
    return allowed;
}

} // namespace

// Each test starts the program as a process through cli_ and judges it by exit status, standard
// output, standard error and the files it leaves. The copy is made once, in initTestCase, and
// shared by all tests. Their input and output files lie in its folder under fixed names such as
// names.txt, so a test has to write what it needs before it runs the program and must not count on
// what another left there.
class TestCli : public QObject {
    Q_OBJECT

    TCliCopy cli_;

    // For runs without standard input; tests that feed the program call cli_.Run themselves, with
    // the text as its fourth argument.
    TRun Run(const QStringList &arguments, const QString &language = {}) const {
        return cli_.Run(arguments, {}, language);
    }

private slots:
    // When this fails, QtTest runs none of the tests, so the others need not check that the copy
    // exists.
    void initTestCase() { QVERIFY(cli_.Make()); }
    // QtTest calls this after each test function and each row of a table, failed ones too, so no
    // row sees the settings of the one before. Where no file was written, remove just returns
    // false.
    void cleanup() { QFile::remove(cli_.settings); }

    // Each argument line with the settings file beside the program: the
    // exit status, then either the passwords' shape or the error.
    void arguments_data() {
        QTest::addColumn<QByteArray>("settings"); // beside the program; none when empty
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QString>("error");

        // LengthKind=1 selects the range over the fixed length of 8. Start and end are stored in
        // reverse, and the rows below expect 12 to 19: the bounds are put in order and the upper
        // one is left out, unlike -r 12-20, which includes 20.
        const QByteArray chosen = "[Setting]\nChar1=1\nChar2=0\nChar3=1\nChar4=0\n"
                                  "ExclusionChar=abc\nLengthKind=1\nPasswordLengthFixed=8\n"
                                  "PasswordLengthStart=20\nPasswordLengthEnd=12\nOutput=100\n";
        const QString similar = Chars(SimilarChars);
        // Empty parts are dropped, so "" means no arguments at all. An argument that holds a space
        // cannot be written this way.
        const auto args = [](const char *line) {
            return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        };

        // What the window would make; without its file, every class.
        QTest::newRow("first try: no settings file")
            << QByteArray() << args("") << 0 << 50 << 8 << 8 << "luds"
            << ""
            << "";
        QTest::newRow("window defaults, one class")
            << QByteArray() << args("-c l") << 0 << 50 << 8 << 8 << "l"
            << ""
            << "";
        QTest::newRow("the settings beside it")
            << chosen << args("") << 0 << 100 << 12 << 19 << "ld"
            << "abc"
            << "";
        // 7 × 30 = 210 characters are too few for the check that each usable one turns up, so the
        // row tests only what must not appear.
        QTest::newRow("every option over them")
            << chosen << args("-n 7 -l 30 -c us -x XYZ") << 0 << 7 << 30 << 30 << "us"
            << "XYZ"
            << "";
        QTest::newRow("long forms and = values")
            << chosen << args("--count=3 --length=128 --classes=s --exclude=!?") << 0 << 3 << 128
            << 128 << "s"
            << "!?"
            << "";
        QTest::newRow("compact short forms")
            << QByteArray() << args("-n5 -l9 -cd") << 0 << 5 << 9 << 9 << "d"
            << ""
            << "";
        // 500 × 12 = 6,000 characters pass the threshold in arguments, so the row also proves that
        // the letters and digits left over are still used.
        QTest::newRow("look-alikes added to the stored exclusions")
            << chosen << args("-s -n 500") << 0 << 500 << 12 << 19 << "ld"
            << QStringLiteral("abc") + similar << "";
        // Checks only that no length falls outside 12 to 20; that both bounds do occur is left to
        // rangeReachesItsBounds.
        QTest::newRow("range, both bounds included")
            << QByteArray() << args("-c lu -r 12-20 -n 300") << 0 << 300 << 12 << 20 << "lu"
            << ""
            << "";
        // With 0 to 5 taken out, only 6, 7, 8 and 9 may appear. If the second -x replaced the
        // first, 0, 1 and 2 would turn up as well.
        QTest::newRow("exclusions of two -x added up")
            << QByteArray() << args("-c d -x 012 -x 345 -n 300") << 0 << 300 << 8 << 8 << "d"
            << "012345"
            << "";
        QTest::newRow("-o - is standard output")
            << QByteArray() << args("-c u -o - -n 3") << 0 << 3 << 8 << 8 << "u"
            << ""
            << "";
        QTest::newRow("range of one length")
            << QByteArray() << args("-c lu -r 16-16") << 0 << 50 << 16 << 16 << "lu"
            << ""
            << "";
        // The length goes from 500 down to 128 and the count from 60,000 to 50,000. Only Char3 is
        // in the file, and only digits are expected: with a settings file present, a class that is
        // left out is not chosen.
        QTest::newRow("stored numbers clamped as the window shows them")
            << QByteArray("[Setting]\nChar3=1\nPasswordLengthFixed=500\nOutput=60000\n") << args("")
            << 0 << 50000 << 128 << 128 << "d"
            << ""
            << "";
        // 70,000 is above the 50,000 that a stored count is held to in the row before, so that
        // limit must not apply to -n.
        QTest::newRow("more than the window's limit, over several blocks")
            << QByteArray() << args("-c lud -n 70000") << 0 << 70000 << 8 << 8 << "lud"
            << ""
            << "";
        // Nothing usable can be read from the file, so count and length fall back to 50 and 8,
        // without an error.
        QTest::newRow("broken settings file: the window's defaults")
            << QByteArray("\xff\xfe garbage\n[Setting\nChar1=x\n") << args("-c u") << 0 << 50 << 8
            << 8 << "u"
            << ""
            << "";

        // Usage errors: status 2, nothing on standard output.
        const auto usage = [&](const char *name, const QByteArray &settings, const char *line,
                               const QString &error) {
            // Count, lengths and classes are left at zero or empty, because arguments returns
            // before it reads them when a failure is expected.
            QTest::newRow(name) << settings << args(line) << 2 << 0 << 0 << 0 << ""
                                << "" << error;
        };
        // Every usage error is read in-process (test_CliArguments); here the
        // way one reaches a script.
        usage("unknown option", chosen, "--bogus", QStringLiteral("Unknown option: --bogus"));
        usage("missing settings file", chosen, "--settings /nonexistent/sortena.ini",
              QStringLiteral("The settings file cannot be read: /nonexistent/sortena.ini"));
        // cli_.settings already has its value here, as initTestCase runs before QtTest asks for
        // any table. The message shows the path with the system's own separators, so the expected
        // text has to be converted too.
        usage("stored settings choose no class", QByteArray("[Setting]\nChar1=0\n"), "",
              QStringLiteral("The settings in %1 choose no characters for the passwords; "
                             "choose them with -c")
                  .arg(QDir::toNativeSeparators(cli_.settings)));
    }
    void arguments() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        QFETCH(QString, classes);
        QFETCH(QString, excluded);
        QFETCH(QString, error);
        if (!settings.isEmpty())
            WriteAll(cli_.settings, settings);

        const TRun run = Run(arguments);
        QCOMPARE(run.status, status);
        if (status != 0) {
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.error.contains(error), qPrintable(run.error));
            // Asked of each failing row, whatever its own message is: the user is always pointed
            // to the help.
            QVERIFY(run.error.contains(QStringLiteral("Run sortena-cli --help")));
            return;
        }
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // The bytes are compared as the process wrote them, so a stream in text mode on Windows
        // would show up here by its CR.
        QVERIFY(run.out.endsWith('\n') && !run.out.contains('\r'));
        // The last LF is cut off first; otherwise split would add an empty line after it and the
        // count would be one too high.
        const QList<QByteArray> lines = run.out.chopped(1).split('\n');
        QCOMPARE(lines.size(), count);
        // Classes and exclusions become one set, so a single look-up checks both: class d without
        // 012345 leaves 6789.
        QString usable = Allowed(classes);
        for (const QChar c : excluded)
            usable.remove(c);
        QString seen;
        for (const QByteArray &line : lines) {
            // The size is in bytes, which equals the length in characters as long as each password
            // character is one byte. The look-up of single bytes as Latin-1 below relies on the
            // same.
            QVERIFY2(line.size() >= shortest && line.size() <= longest, line.constData());
            for (const char c : line)
                QVERIFY2(usable.contains(QLatin1Char(c)), line.constData());
        }
        // In a large enough list every usable character turns up.
        if (qint64(count) * shortest > 5000) {
            // Short lists are left out, since a character can be missing from them by chance: 300
            // passwords of 8 make 2,400 characters and are not checked, 500 of at least 12 make
            // 6,000 and are.
            for (const QChar c : usable)
                QVERIFY2(run.out.contains(char(c.unicode())), qPrintable(QString(c)));
        }
    }

    // --settings reads another file in place of the one beside the program,
    // and neither is ever written.
    void settingsOption() {
        // The two files differ in class and count, and the other one sets its own length, so the
        // output tells which was read: four lines of eleven digits can come only from other.ini.
        WriteAll(cli_.settings, "[Setting]\nChar1=1\nOutput=9\n");
        const QString other = cli_.folder.filePath(QStringLiteral("other.ini"));
        WriteAll(other, "[Setting]\nChar3=1\nOutput=4\nPasswordLengthFixed=11\n");
        const TRun run = Run({QStringLiteral("--settings"), other});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 4);
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9]{11}\n){4}$"))
                    .match(QString::fromLatin1(run.out))
                    .hasMatch());
        // Compared byte for byte, so even a rewrite that kept the values but changed the order of
        // keys or the line ends would fail.
        QCOMPARE(ReadAll(cli_.settings), QByteArray("[Setting]\nChar1=1\nOutput=9\n"));
        QCOMPARE(ReadAll(other),
                 QByteArray("[Setting]\nChar3=1\nOutput=4\nPasswordLengthFixed=11\n"));
    }

    void crlfAndHelp() {
        // The pattern has to cover the whole output, so a line that ended with a bare LF among the
        // three would not match.
        const TRun crlf = Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("--crlf"),
                               QStringLiteral("-n"), QStringLiteral("3")});
        QCOMPARE(crlf.status, 0);
        QVERIFY(QRegularExpression(QStringLiteral("^([a-z]{8}\r\n){3}$"))
                    .match(QString::fromLatin1(crlf.out))
                    .hasMatch());

        const TRun help = Run({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        const QString text = QString::fromUtf8(help.out);
        QVERIFY(text.startsWith(QStringLiteral("Usage: sortena-cli [OPTION]...\n")));
        // Only the options' names are looked for, so the wording of the help can change without
        // breaking the test.
        for (const char *option : {"--count", "--length", "--range", "--classes", "--exclude",
                                   "--no-similar", "--output", "--crlf", "--settings", "--version"})
            QVERIFY2(text.contains(QLatin1String(option)), option);

        const TRun version = Run({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // Compared as a whole, so this line has to change together with the program's version
        // number.
        QCOMPARE(version.out, QByteArray("sortena-cli 1.0.0.0\n"));
    }

    // The user's language as LANGUAGE (or LC_ALL, LC_MESSAGES, LANG) gives
    // it: Japanese where asked for, English otherwise.
    void languages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("error");
        QTest::newRow("C") << QString() << QStringLiteral("Usage: sortena-cli [OPTION]...")
                           << QStringLiteral("Unknown option: -z");
        QTest::newRow("LANGUAGE=ja")
            << QStringLiteral("ja") << QStringLiteral("使い方: sortena-cli [オプション]...")
            << QStringLiteral("不明なオプションです: -z");
    }
    void languages() {
        QFETCH(QString, language);
        QFETCH(QString, help);
        QFETCH(QString, error);
        // Skips the Japanese row only; the row without a language runs on Windows too.
        if (!language.isEmpty() && QSysInfo::kernelType() == QLatin1String("winnt"))
            QSKIP("Windows gives the language from the user's settings, not from LANGUAGE "
                  "(test_e2e_windows checks it)");
        const TRun shown = Run({QStringLiteral("--help")}, language);
        QCOMPARE(shown.status, 0);
        // The added LF makes this the whole first line, not just its beginning.
        QVERIFY2(QString::fromUtf8(shown.out).startsWith(help + u'\n'), shown.out.constData());
        const TRun wrong = Run({QStringLiteral("-z")}, language);
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.error.contains(error), qPrintable(wrong.error));
    }

    // -r MIN-MAX gives both bounds.
    void rangeReachesItsBounds() {
        // Each range has only two lengths, so among 2,000 passwords a missing one is no matter of
        // chance. If the upper bound were left out, as it is for the stored range, only one length
        // would appear.
        for (const char *range : {"8-9", "127-128"}) {
            const TRun run =
                Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("-r"),
                     QString::fromLatin1(range), QStringLiteral("-n"), QStringLiteral("2000")});
            QCOMPARE(run.status, 0);
            QSet<qsizetype> lengths;
            for (const QByteArray &line : run.out.chopped(1).split('\n'))
                lengths.insert(line.size());
            const QList<QByteArray> bounds = QByteArray(range).split('-');
            // Comparing sets catches a length outside the range as well as a bound that never
            // occurs.
            QCOMPARE(lengths, (QSet<qsizetype>{bounds[0].toInt(), bounds[1].toInt()}));
        }
    }

    // An unreadable settings file beside the program is said, and the
    // defaults make passwords.
    void unreadableSettingsWarned() {
        // A folder with the name of the settings file exists but cannot be read as a file,
        // whatever rights the user has. A file stripped of its permissions would still be readable
        // to root.
        QVERIFY(QDir(cli_.folder.path()).mkdir(QStringLiteral("sortena.ini")));
        const TRun run = Run({QStringLiteral("-n"), QStringLiteral("2")});
        // Done before the checks, any of which may end the test early. cleanup calls
        // QFile::remove, which is meant for files, and a folder left behind would get in the way
        // of each later test that writes settings.
        QVERIFY(QDir(cli_.settings).removeRecursively());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 2);
        // The warning goes to standard error and the status stays 0, so a script still reads a
        // plain list of two lines from standard output.
        QVERIFY2(
            run.error.contains(QStringLiteral("Warning: %1 cannot be read; the defaults are used.")
                                   .arg(QDir::toNativeSeparators(cli_.settings))),
            qPrintable(run.error));
    }

    // The class rules as an administrator asks for them: no password of
    // 50000 breaks the rule, a rare one (seven digits in eight, held by one
    // drawn password in 2,600) too.
    void classRuleInEveryPassword_data() {
        QTest::addColumn<QString>("rule");
        // The minimums in the order l, u, d, s, the order in which ClassOf numbers the classes.
        QTest::addColumn<QList<int>>("atLeast");
        QTest::newRow("every class") << QStringLiteral("--every-class") << QList<int>{1, 1, 1, 1};
        QTest::newRow("two digits and a symbol")
            << QStringLiteral("--at-least=d2,s1") << QList<int>{0, 0, 2, 1};
        // With the four classes drawn alike, seven or eight digits in eight come up (8 × 3 + 1) /
        // 4^8 = 25 / 65,536 of the time. Without the rule nearly every password here would break
        // it, so the row cannot pass by luck.
        QTest::newRow("seven digits") << QStringLiteral("--at-least=d7") << QList<int>{0, 0, 7, 0};
    }
    void classRuleInEveryPassword() {
        QFETCH(QString, rule);
        QFETCH(QList<int>, atLeast);
        const TRun run = Run(QStringList{rule, QStringLiteral("-c"), QStringLiteral("luds"),
                                         QStringLiteral("-l"), QStringLiteral("8"),
                                         QStringLiteral("-n"), QStringLiteral("50000")});
        QCOMPARE(run.status, 0);
        const QList<QByteArray> lines = run.out.chopped(1).split('\n');
        QCOMPARE(lines.size(), 50000);
        for (const QByteArray &line : lines) {
            QCOMPARE(line.size(), 8);
            // Parentheses make four zeros; braces would make a list holding the single number 4.
            QList<int> classes(4);
            // The cast through unsigned char keeps a byte above 127 from being sign-extended into
            // a different UTF-16 unit where char is signed.
            for (const char c : line)
                ++classes[qsizetype(ClassOf(char16_t(static_cast<unsigned char>(c))))];
            for (qsizetype c = 0; c < 4; ++c)
                QVERIFY2(classes[c] >= atLeast[c], line.constData());
        }
    }

    // --entropy shows the strength in bits and makes no password.
    void entropy() {
        const QStringList arguments{QStringLiteral("--entropy"), QStringLiteral("-c"),
                                    QStringLiteral("luds"), QStringLiteral("-l"),
                                    QStringLiteral("8")};
        const TRun run = Run(arguments);
        QCOMPARE(run.status, 0);
        // The figure fits a draw of the class first, then of a character in it. With 26, 26, 10
        // and 32 characters in the classes that is 2 + (4.70 + 4.70 + 3.32 + 5) / 4 = 6.43 bits a
        // character, times 8. An even draw from all 94 characters would give 52.44.
        QCOMPARE(run.out, QByteArray("51.45 bits\n"));
        if (QSysInfo::kernelType() == QLatin1String("winnt"))
            return; // the language comes from the user's settings there
        const TRun japanese = Run(arguments, QStringLiteral("ja"));
        QCOMPARE(japanese.status, 0);
        // Only the unit is translated; the number keeps its decimal point.
        QCOMPARE(QString::fromUtf8(japanese.out), QStringLiteral("51.45 ビット\n"));
    }

    // A JSON list of names and passwords, from a file or from standard
    // input, to standard output or into a file: parsed, it gives the names
    // in their order, each with a password as asked.
    void namedJson_data() {
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<bool>("intoFile");
        // Two rows use each source and each destination once, not all four combinations.
        QTest::newRow("names file, standard output") << false << false;
        QTest::newRow("standard input, into a file") << true << true;
    }
    void namedJson() {
        QFETCH(bool, fromStandardInput);
        QFETCH(bool, intoFile);
        // Three names must be left: the byte-order mark and the empty line are dropped, while the
        // quotes, the comma and the backslash have to survive JSON's escaping.
        const QByteArray text = "\xEF\xBB\xBF山田 花子\r\n\r\n\"Tanaka\", Taro\r\nback\\slash\r\n";
        const QString names = cli_.folder.filePath(QStringLiteral("names.txt"));
        WriteAll(names, text);
        const QString list = cli_.folder.filePath(QStringLiteral("list.json"));
        // Symbols alone are asked for, so the passwords put the escaping to the test as well as
        // the names.
        QStringList arguments{
            QStringLiteral("-f"),      QStringLiteral("json"),
            QStringLiteral("-c"),      QStringLiteral("s"),
            QStringLiteral("--names"), fromStandardInput ? QStringLiteral("-") : names};
        if (intoFile)
            arguments << QStringLiteral("-o") << list;
        // Standard input stays empty when the names come from the file, so the program cannot get
        // them by the wrong way.
        const TRun run = cli_.Run(arguments, {}, {}, fromStandardInput ? text : QByteArray());
        QCOMPARE(run.status, 0);
        const QByteArray json = intoFile ? ReadAll(list) : run.out;
        QJsonParseError error{};
        // Parsing with Qt compares what the text means, whichever way a character was escaped; the
        // exact layout is the subject of test_ListFormat.
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonArray rows = document.array();
        QCOMPARE(rows.size(), 3);
        const QStringList expected{QStringLiteral("山田 花子"), QStringLiteral("\"Tanaka\", Taro"),
                                   QStringLiteral("back\\slash")};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].toObject().value(QStringLiteral("name")).toString(), expected[i]);
            const QString password =
                rows[i].toObject().value(QStringLiteral("password")).toString();
            QCOMPARE(password.size(), 8);
            for (const QChar c : password)
                QVERIFY(Chars(SymbolChars).contains(c));
        }
        // The list must go to one place only: with -o, standard output stays empty.
        if (intoFile) {
            QVERIFY(run.out.isEmpty());
            const TPrivacy privacy = PrivacyOf(list);
            // Checked apart from isPrivate, so that access rights which could not be read fail as
            // such and are not taken for an answer.
            QVERIFY(privacy.known);
            QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
            // A saved list has CR LF line ends without --crlf being given.
            QVERIFY(json.endsWith("\r\n]\r\n"));
        }
    }

    // A workbook, saved privately, whose every cell is text: the names as
    // they were, those a spreadsheet would run or read as numbers among
    // them, each beside a password of the classes asked for.
    void namedWorkbook() {
        // As a number 0012 would lose its zeros, and the last name has spaces at both ends and
        // characters that XML must escape. "=1+1" is accepted because the format is xlsx;
        // refusedNames has a CSV refuse such a start.
        const QStringList expected{QStringLiteral("山田 花子"), QStringLiteral("=1+1"),
                                   QStringLiteral("0012"), QStringLiteral(" <&> ")};
        const QString names = cli_.folder.filePath(QStringLiteral("names.txt"));
        WriteAll(names, expected.join(u'\n').toUtf8() + '\n');
        const QString book = cli_.folder.filePath(QStringLiteral("book.xlsx"));
        const TRun run = Run({QStringLiteral("-f"), QStringLiteral("xlsx"), QStringLiteral("-c"),
                              QStringLiteral("s"), QStringLiteral("--names"), names,
                              QStringLiteral("-o"), book});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        const TPrivacy privacy = PrivacyOf(book);
        QVERIFY(privacy.known);
        QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
        const TZipArchive archive = ReadZip(ReadAll(book));
        // The archive must have been read without a fault before last() is called, which needs a
        // list that is not empty.
        QVERIFY2(archive.fault.isEmpty(), qPrintable(archive.fault));
        // The sheet is taken to be the last entry of the archive, so a part written after it would
        // break this test and uniqueLists.
        const TReadSheet sheet = ReadSheet(archive.entries.last().content);
        QVERIFY2(sheet.fault.isEmpty(), qPrintable(sheet.fault));
        // One row more than there are names, for the header; name i is therefore in row i + 1.
        QCOMPARE(sheet.rows.size(), expected.size() + 1);
        QCOMPARE(sheet.rows[0], (QStringList{QStringLiteral("name"), QStringLiteral("password")}));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(sheet.rows[i + 1][0], expected[i]);
            QCOMPARE(sheet.rows[i + 1][1].size(), 8);
            for (const QChar c : sheet.rows[i + 1][1])
                QVERIFY(Chars(SymbolChars).contains(c));
        }
    }

    // --unique: no password twice in the list, in every format, with
    // names, of passphrases from a few words, and over several blocks from
    // settings whose plain lists repeat many times (30,000 of 65,536 over
    // three blocks repeat about 6,800 times). The passwords are each row's
    // last column, past a header ("password").
    void uniqueLists_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("names");
        // Even among 10^8 codes a plain list of 50,000 has about 50,000² / (2 × 10^8) = 12 equal
        // pairs, so without --unique this row would almost surely fail.
        const QStringList codes{QStringLiteral("-c"), QStringLiteral("d"),
                                QStringLiteral("-l"), QStringLiteral("8"),
                                QStringLiteral("-n"), QStringLiteral("50000")};
        // With 2 to 9 excluded only 0 and 1 are left, which makes 2^8 = 256 passwords. Asking for
        // 200 of them forces many repeated draws to be replaced.
        const QStringList binary{QStringLiteral("-c"), QStringLiteral("d"),
                                 QStringLiteral("-x"), QStringLiteral("23456789"),
                                 QStringLiteral("-l"), QStringLiteral("8"),
                                 QStringLiteral("-n"), QStringLiteral("200")};
        // uniqueLists puts the path of its word file in place of WORDS. The file has six words, so
        // three of them make 6^3 = 216 passphrases.
        const QStringList phrases{QStringLiteral("-w"),         QStringLiteral("3"),
                                  QStringLiteral("--wordlist"), QStringLiteral("WORDS"),
                                  QStringLiteral("-n"),         QStringLiteral("150")};
        QTest::newRow("50,000 eight-digit codes") << codes << 50000 << "lines" << false;
        QTest::newRow("over three blocks")
            << QStringList{QStringLiteral("-c"),       QStringLiteral("d"),    QStringLiteral("-x"),
                           QStringLiteral("23456789"), QStringLiteral("-l"),   QStringLiteral("16"),
                           QStringLiteral("-n"),       QStringLiteral("30000")}
            << 30000 << "lines" << false;
        // Without names, CSV and TSV have one column and no header, while the workbook has a
        // header all the same; the last check of uniqueLists counts on this.
        for (const char *format : {"csv", "tsv", "json", "xlsx"})
            QTest::addRow("200 of 256, %s", format) << binary << 200 << format << false;
        QTest::newRow("200 of 256, names, csv") << binary << 200 << "csv" << true;
        QTest::newRow("150 of 216 passphrases") << phrases << 150 << "lines" << false;
        QTest::newRow("150 of 216 passphrases, names, xlsx") << phrases << 150 << "xlsx" << true;
    }
    void uniqueLists() {
        QFETCH(QStringList, arguments);
        QFETCH(int, count);
        QFETCH(QString, format);
        QFETCH(bool, names);
        const QString words = cli_.folder.filePath(QStringLiteral("words.txt"));
        WriteAll(words, "ねこ\ndog\nemu\nyak\nfox\nowl\n");
        // Changes only the passphrase rows; the arguments of the others do not contain WORDS.
        arguments.replaceInStrings(QStringLiteral("WORDS"), words);
        arguments << QStringLiteral("--unique") << QStringLiteral("-f") << format;
        if (names) {
            QByteArray list;
            for (int i = 0; i < count; ++i)
                list += "name " + QByteArray::number(i) + '\n';
            const QString file = cli_.folder.filePath(QStringLiteral("names.txt"));
            WriteAll(file, list);
            arguments << QStringLiteral("--names") << file;
            // The names' count, not the stored one.
            arguments.removeAt(arguments.indexOf(QStringLiteral("-n")) + 1);
            // The option goes after its value, because the line above needs it to find that value.
            // In the other order indexOf would give -1 and the lone number would stay behind or
            // the wrong argument would go.
            arguments.removeAt(arguments.indexOf(QStringLiteral("-n")));
        }
        const QString book = cli_.folder.filePath(QStringLiteral("book.xlsx"));
        // A workbook is read back from its file, the other formats from standard output.
        if (format == u"xlsx")
            arguments << QStringLiteral("-o") << book;
        const TRun run = Run(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // Each format is brought into rows of cells here, so the check below can take the last
        // cell as the password in all of them.
        QList<QStringList> rows;
        if (format == u"xlsx") {
            const TZipArchive archive = ReadZip(ReadAll(book));
            QVERIFY2(archive.fault.isEmpty(), qPrintable(archive.fault));
            const TReadSheet sheet = ReadSheet(archive.entries.last().content);
            QVERIFY2(sheet.fault.isEmpty(), qPrintable(sheet.fault));
            rows = sheet.rows;
        } else if (format == u"json") {
            // Without names the JSON list holds plain strings, with names it holds objects.
            for (const QJsonValue value : QJsonDocument::fromJson(run.out).array())
                rows.append({value.isObject()
                                 ? value.toObject().value(QStringLiteral("password")).toString()
                                 : value.toString()});
        } else {
            const QString separator = format == u"tsv" ? QStringLiteral("\t") : QStringLiteral(",");
            // Splitting at the separator is enough here, since names like "name 7" and these
            // passwords need no quotes. trimmed takes off the CR that CSV and TSV records end
            // with.
            for (const QString &line : QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts))
                rows.append(format == u"lines" ? QStringList{line.trimmed()}
                                               : line.trimmed().split(separator));
        }
        // A set drops repeats, so a single password that occurs twice leaves it smaller than
        // count.
        QSet<QString> passwords;
        for (const QStringList &row : rows)
            if (row.constLast() != u"password")
                passwords.insert(row.constLast());
        QCOMPARE(passwords.size(), count);
        // The added 1 is the header: a workbook has one, CSV has one only with names, JSON has
        // none. 200 passwords in a CSV give 200 rows, and 201 with names.
        QCOMPARE(rows.size(), count + int(format == u"xlsx" || (names && format != u"json")));
    }

    // A CSV starts with the byte-order mark on Windows (and with --bom
    // anywhere), then its header, its records ending with CR LF.
    void csvStart_data() {
        QTest::addColumn<bool>("bom");
        QTest::newRow("as the system has it") << false;
        QTest::newRow("--bom") << true;
    }
    void csvStart() {
        QFETCH(bool, bom);
        const QString names = cli_.folder.filePath(QStringLiteral("names.txt"));
        WriteAll(names, "a\nb\n");
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("csv"),     QStringLiteral("-c"),
                              QStringLiteral("d"),  QStringLiteral("--names"), names};
        if (bom)
            arguments << QStringLiteral("--bom");
        const TRun run = Run(arguments);
        QCOMPARE(run.status, 0);
        const bool marked = bom || QSysInfo::kernelType() == QLatin1String("winnt");
        // The three bytes of the mark are cut off, so one pattern fits both cases. sliced must not
        // be asked for more bytes than there are.
        const QByteArray body = marked ? run.out.sliced(3) : run.out;
        QCOMPARE(run.out.startsWith("\xEF\xBB\xBF"), marked);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^name,password\r\na,[0-9]{8}\r\nb,[0-9]{8}\r\n$"))
                .match(QString::fromLatin1(body))
                .hasMatch(),
            body.constData());
    }

    // Names that cannot be used are refused with their line, before any
    // password is made: an earlier list stays as it was.
    void refusedNames_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("format");
        // Left empty, no -n is passed and the names alone set the count.
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("error");
        QTest::newRow("no UTF-8") << QByteArray("a\n\x8E\x52\n") << "csv"
                                  << ""
                                  << "Line 2 of %1 is not UTF-8 text.";
        QTest::newRow("a control character") << QByteArray("a\n\nb\x1B[0m\n") << "json"
                                             << ""
                                             << "Line 3 of %1 holds a control character.";
        // The format decides this one: the same tab within a name is accepted for a CSV.
        QTest::newRow("a tab in a TSV")
            << QByteArray("a\tb\n") << "tsv"
            << ""
            << "Line 1 of %1 holds a tab, which a TSV field cannot hold.";
        QTest::newRow("a direction control")
            << QByteArray("a\n\xE2\x80\xAEtxt.exe\n") << "json"
            << ""
            << "Line 2 of %1 holds U+202E, which makes a list show something other than it holds.";
        QTest::newRow("a formula in a CSV")
            << QByteArray("=HYPERLINK(\"http://example.com\")\n") << "csv"
            << ""
            << "Line 1 of %1 starts as a spreadsheet formula does (=, +, -, @, in full width too, "
               "or a tab): use --format xlsx or --format json, where no spreadsheet evaluates it.";
        // The text is not empty, but both of its lines are.
        QTest::newRow("no names") << QByteArray("\r\n\n") << "csv"
                                  << ""
                                  << "%1 holds no names.";
        // Neither number wins over the other: three passwords asked for two names is an error, not
        // a shorter or a longer list.
        QTest::newRow("a count that contradicts them") << QByteArray("a\nb\n") << "csv"
                                                       << "3"
                                                       << "-n 3 does not match the 2 names in %1.";
    }
    void refusedNames() {
        QFETCH(QByteArray, text);
        QFETCH(QString, format);
        QFETCH(QString, count);
        QFETCH(QString, error);
        const QString names = cli_.folder.filePath(QStringLiteral("names.txt"));
        WriteAll(names, text);
        const QString list = cli_.folder.filePath(QStringLiteral("list.txt"));
        WriteAll(list, "an earlier list\r\n");
        QStringList arguments{QStringLiteral("-f"), format, QStringLiteral("--names"), names,
                              QStringLiteral("-o"), list};
        if (!count.isEmpty())
            arguments << QStringLiteral("-n") << count;
        const TRun run = Run(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.error.contains(error.arg(names)), qPrintable(run.error));
        // Had the program opened its output before it finished checking the names, the file would
        // be cut to nothing by now.
        QCOMPARE(ReadAll(list), QByteArray("an earlier list\r\n"));
        // cleanup removes only the settings file, so the list is taken away here.
        QVERIFY(QFile::remove(list));
    }

    // Passphrases of the built-in list: each line so many words of its
    // letters, in the case asked for, with the separator between them.
    void passphrases_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("word"); // a word's pattern
        QTest::newRow("six of the stored count, dashes between")
            << QStringList{QStringLiteral("-w"), QStringLiteral("6")} << 50 << 6
            << QStringLiteral("-") << QStringLiteral("[a-z]+");
        // The pattern leaves the part after an inner dash in small letters, as in Drop-down, and
        // lets the first part be a single letter, as in T-shirt.
        QTest::newRow("twenty in title case, spaces between")
            << QStringList{QStringLiteral("--words"),     QStringLiteral("20"),
                           QStringLiteral("--separator"), QStringLiteral(" "),
                           QStringLiteral("--word-case"), QStringLiteral("title"),
                           QStringLiteral("-n"),          QStringLiteral("300")}
            << 300 << 20 << QStringLiteral(" ") << QStringLiteral("[A-Z][a-z]*(-[a-z]+)?");
        // With nothing between the words a line cannot be split again, so it counts as one part.
        // The pattern bounds its length instead: 9 to 27 characters for three words, that is 3 to
        // 9 on average.
        QTest::newRow("three in upper case, nothing between")
            << QStringList{QStringLiteral("-w"),           QStringLiteral("3"),
                           QStringLiteral("--separator="), QStringLiteral("--word-case"),
                           QStringLiteral("upper"),        QStringLiteral("-n"),
                           QStringLiteral("100")}
            << 100 << 1 << QString() << QStringLiteral("[A-Z-]{9,27}");
        // 20,000 × 4 = 80,000 words just reach the threshold for the check of variety in
        // passphrases. On average 7,776 × e^-10.3, less than one word, is missing at that size, so
        // asking for more than 7,700 leaves ample room.
        QTest::newRow("four with a Japanese middle dot, over several blocks")
            << QStringList{QStringLiteral("-w"),          QStringLiteral("4"),
                           QStringLiteral("--separator"), QStringLiteral("・"),
                           QStringLiteral("-n"),          QStringLiteral("20000")}
            << 20000 << 4 << QStringLiteral("・") << QStringLiteral("[a-z]+(-[a-z]+)?");
    }
    void passphrases() {
        QFETCH(QStringList, arguments);
        QFETCH(int, count);
        QFETCH(int, words);
        QFETCH(QString, separator);
        QFETCH(QString, word);
        const TRun run = Run(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QStringList lines = QString::fromUtf8(run.out.chopped(1)).split(u'\n');
        QCOMPARE(lines.size(), count);
        // Anchored at both ends, since match would otherwise be content with a few fitting letters
        // anywhere in a part.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(word));
        QSet<QString> seen;
        for (const QString &line : lines) {
            // The built-in list's words with a dash in them (drop-down,
            // t-shirt) are whole between dashes, as two.
            const QStringList parts =
                separator.isEmpty() ? QStringList{line} : line.split(separator);
            QVERIFY2(separator == u"-" ? parts.size() >= words : parts.size() == words,
                     qPrintable(line));
            for (const QString &part : parts) {
                QVERIFY2(pattern.match(part).hasMatch(), qPrintable(line));
                seen.insert(part);
            }
        }
        // A large list shows most of the 7776 words.
        if (count * words >= 80000)
            QVERIFY2(seen.size() > 7700, qPrintable(QString::number(seen.size())));
    }

    // A word list of one's own, from a file or from standard input: every
    // passphrase is its words, each beside a name of a file in a table.
    void passphrasesFromAList_data() {
        QTest::addColumn<bool>("fromStandardInput");
        QTest::newRow("a file") << false;
        QTest::newRow("standard input") << true;
    }
    void passphrasesFromAList() {
        QFETCH(bool, fromStandardInput);
        // Holds three words: the mark, the dice numbers with their tabs, and the empty line must
        // all be gone from the passphrases.
        const QByteArray text = "\xEF\xBB\xBF"
                                "11111\tねこ\r\n11112\tいぬ\r\n\r\n11113\tとり\r\n";
        const QString wordlist = cli_.folder.filePath(QStringLiteral("words.txt"));
        // Written in both rows, but named on the command line only in the first; in the second the
        // words come from standard input while the names still come from a file.
        WriteAll(wordlist, text);
        const QString names = cli_.folder.filePath(QStringLiteral("names.txt"));
        WriteAll(names, "山田\nsato\n");
        const TRun run =
            cli_.Run({QStringLiteral("-w"), QStringLiteral("5"), QStringLiteral("--wordlist"),
                      fromStandardInput ? QStringLiteral("-") : wordlist,
                      QStringLiteral("--separator"), QStringLiteral(" "), QStringLiteral("-f"),
                      QStringLiteral("json"), QStringLiteral("--names"), names},
                     {}, {}, fromStandardInput ? text : QByteArray());
        QCOMPARE(run.status, 0);
        const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(rows.size(), 2);
        const QStringList kana{QStringLiteral("ねこ"), QStringLiteral("いぬ"),
                               QStringLiteral("とり")};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row.value(QStringLiteral("name")).toString(),
                     i == 0 ? QStringLiteral("山田") : QStringLiteral("sato"));
            const QStringList words = row.value(QStringLiteral("password")).toString().split(u' ');
            // The words hold no space, so splitting at the separator gives back exactly the five
            // that were drawn; repeats among them are allowed.
            QCOMPARE(words.size(), 5);
            for (const QString &w : words)
                QVERIFY2(kana.contains(w), qPrintable(w));
        }
    }

    // A word list that cannot be used is refused with its line, before any
    // passphrase is made: an earlier list stays as it was.
    void refusedWordLists_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<QString>("error");
        QTest::newRow("a space") << QByteArray("one\ntwo\nice cream\n") << false
                                 << "Line 3 of %1 holds a space: a word list has one word a line.";
        // The message says "standard input" where it would otherwise name the file, and the empty
        // second line counts towards the line number.
        QTest::newRow("a control character, from standard input")
            << QByteArray("one\n\ntw\x07o\n") << true
            << "Line 3 of standard input holds a control character.";
        // No --separator is given, so the dash is the default one, the same that stands between
        // the words in the first row of passphrases_data.
        QTest::newRow("the separator")
            << QByteArray("11111\tone\n11112\tdrop-down\n") << false
            << "Line 2 of %1 holds the separator \"-\", which would blur where its word ends in "
               "a passphrase.";
        // One and one are the same word only once the default case has been applied, so the
        // comparison has to come after it.
        QTest::newRow("a word twice")
            << QByteArray("one\ntwo\nOne\n") << false
            << "Line 3 of %1 repeats the word of line 1 (in the word case asked for): a word "
               "twice in a list is drawn twice as often.";
        QTest::newRow("one word") << QByteArray("one\n") << true
                                  << "standard input holds fewer than 2 words: a passphrase is "
                                     "drawn from more.";
    }
    void refusedWordLists() {
        QFETCH(QByteArray, text);
        QFETCH(bool, fromStandardInput);
        QFETCH(QString, error);
        const QString wordlist = cli_.folder.filePath(QStringLiteral("words.txt"));
        WriteAll(wordlist, text);
        const QString list = cli_.folder.filePath(QStringLiteral("list.txt"));
        WriteAll(list, "an earlier list\r\n");
        const TRun run = cli_.Run(
            {QStringLiteral("-w"), QStringLiteral("6"), QStringLiteral("--wordlist"),
             fromStandardInput ? QStringLiteral("-") : wordlist, QStringLiteral("-o"), list},
            {}, {}, fromStandardInput ? text : QByteArray());
        QCOMPARE(run.status, 2);
        // The errors about standard input have no %1 in them; arg then returns the text unchanged
        // and only prints a warning to the test's log.
        QVERIFY2(run.error.contains(error.arg(wordlist)), qPrintable(run.error));
        // The word list has to be checked to its end before the output is touched, as a repeated
        // word may stand on its last line.
        QCOMPARE(ReadAll(list), QByteArray("an earlier list\r\n"));
        QVERIFY(QFile::remove(list));
    }

    // --entropy of passphrases: the words' number times log2 of the list's,
    // worked out here.
    void passphraseEntropy() {
        const TRun builtIn =
            Run({QStringLiteral("--entropy"), QStringLiteral("--words"), QStringLiteral("6")});
        QCOMPARE(builtIn.status, 0);
        // 6 × log2 7,776 = 6 × 12.925 = 77.55, so the figure also fixes the number of words in the
        // built-in list.
        QCOMPARE(builtIn.out, QByteArray("77.55 bits\n"));
        const QString wordlist = cli_.folder.filePath(QStringLiteral("words.txt"));
        // Ten words of one letter: 7 × log2 10 = 7 × 3.32 = 23.25 bits. The length of the words
        // plays no part, only how many there are.
        WriteAll(wordlist, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
        const TRun own = Run({QStringLiteral("--entropy"), QStringLiteral("-w"),
                              QStringLiteral("7"), QStringLiteral("--wordlist"), wordlist});
        QCOMPARE(own.status, 0);
        QCOMPARE(
            QString::fromLatin1(own.out),
            QStringLiteral("%1 bits\n").arg(7 * std::log10(10.0) / std::log10(2.0), 0, 'f', 2));
    }

    // -o writes the list as the window saves it: CR LF lines, private, in
    // place of an earlier file.
    void outputFile() {
        const QString list = cli_.folder.filePath(QStringLiteral("list.txt"));
        WriteAll(list, "an earlier list\r\n");
        // The earlier file is opened to everyone first, so a program that wrote into it and kept
        // its access rights would fail the check of privacy below.
        QVERIFY(ShareWithEveryone(list));
        const TRun run = Run({QStringLiteral("-c"), QStringLiteral("ud"), QStringLiteral("-n"),
                              QStringLiteral("20000"), QStringLiteral("-l"), QStringLiteral("10"),
                              QStringLiteral("-o"), list});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        const QByteArray saved = ReadAll(list);
        // Ten characters and CR LF make 12 bytes a record, 240,000 in all. The fixed size lets the
        // loop below step from record to record without splitting.
        QCOMPARE(saved.size(), 20000 * 12);
        // Needs no $ at its end: each slice it is matched against has exactly 12 bytes, and the
        // pattern uses them all.
        static const QRegularExpression line(QStringLiteral("^[A-Z0-9]{10}\r\n"));
        for (qsizetype at = 0; at < saved.size(); at += 12)
            QVERIFY2(line.match(QString::fromLatin1(saved.mid(at, 12))).hasMatch(),
                     saved.mid(at, 12).constData());
        const TPrivacy privacy = PrivacyOf(list);
        QVERIFY(privacy.known);
        QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
        QVERIFY(QFile::remove(list));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
