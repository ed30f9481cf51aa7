// sortena-cli's command line read in-process: the options, the request they
// make of the stored settings, and every usage error in the program's words.
#include "CharClasses.h"
#include "CliArguments.h"

#include <QtTest>

namespace {

// Empty parts are dropped, so "" gives the program's name alone, and no argument can be empty or
// hold a space.
QStringList Line(const char *line) {
    QStringList arguments{QStringLiteral("sortena-cli")};
    arguments += QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
    return arguments;
}

// The stored settings the usage rows run against: one class, a range.
TPassSettings Stored(bool anyClass) {
    // The range is stored with its bounds reversed, 20 before 12, and a stored exclusion lets a
    // test see whether -x replaced it.
    TPassSettings s;
    s.Char1 = anyClass;
    s.Char3 = anyClass;
    s.ExclusionChar = QStringLiteral("abc");
    s.LengthKind = 1;
    s.PasswordLengthStart = 20;
    s.PasswordLengthEnd = 12;
    s.Output = 100;
    return s;
}

// The request of a line, or the usage error's message.
std::variant<TCliRequest, TUsageError> Read(const char *line, const TPassSettings &stored) {
    // Two stages can fail. The parser never sees the stored settings, so an error that depends on
    // them, such as no class chosen anywhere, comes from MakeRequest.
    const auto command = ParseCommandLine(Line(line));
    if (const auto *error = std::get_if<TUsageError>(&command))
        return *error;
    return MakeRequest(std::get<TCliCommand>(command), stored);
}

} // namespace

class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data() {
        QTest::addColumn<bool>("storedClass");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        const auto row = [](const char *name, bool storedClass, const char *line,
                            const char *error) {
            QTest::newRow(name) << storedClass << QString::fromUtf8(line)
                                << QString::fromUtf8(error);
        };
        // The count is valid here, which leaves the missing class as the only thing to complain
        // about.
        row("no class chosen anywhere", false, "-n 5",
            "パスワードに使う文字を選択してください（-c luds など）。");
        // -c d narrows the choice to digits and -x then takes all ten away, so nothing is left to
        // draw from.
        row("every character excluded", true, "-c d -x 0123456789",
            "パスワードに使える文字がありません。パスワードに含めない文字を見直してください。");
        row("unknown option", true, "--bogus", "不明なオプションです: bogus");
        row("count zero", true, "-n 0", "出力件数は 1 から 10000000 までの数で指定してください: 0");
        // One above the largest count; the length rows likewise use 7 and 129, one step outside 8
        // to 128.
        row("count too large", true, "-n 10000001",
            "出力件数は 1 から 10000000 までの数で指定してください: 10000001");
        row("count not a number", true, "-n 12x",
            "出力件数は 1 から 10000000 までの数で指定してください: 12x");
        row("count without a value", true, "-n", "-n には値を指定してください。");
        row("length too short", true, "-l 7", "長さは 8 から 128 までの数で指定してください: 7");
        row("length too long", true, "-l 129", "長さは 8 から 128 までの数で指定してください: 129");
        row("range without its dash", true, "-r 12",
            "長さの範囲は MIN-MAX の形で指定してください: 12");
        row("range bound too short", true, "-r 7-20",
            "長さの範囲は 8 から 128 までの数で指定してください: 7");
        row("length and range", true, "-l 10 -r 8-9", "-l と -r は一緒には指定できません。");
        // Line drops empty arguments, so an empty value can only be written after an equals sign.
        row("no class letter", true, "-c=", "使う文字を l u d s から 1 つ以上指定してください。");
        // One valid letter does not excuse the other, and the message quotes the whole value.
        row("unknown class letter", true, "-c lz", "使う文字は l u d s で指定してください: lz");
        row("flag with a value", true, "--crlf=1", "--crlf は値を取りません。");
        row("stray argument", true, "-n 3 extra", "余分な引数があります: extra");
    }
    void usageErrors() {
        QFETCH(bool, storedClass);
        QFETCH(QString, line);
        QFETCH(QString, error);
        const auto read = Read(line.toUtf8().constData(), Stored(storedClass));
        // Checked before std::get, which would throw if the line had been accepted.
        QVERIFY(std::holds_alternative<TUsageError>(read));
        QCOMPARE(std::get<TUsageError>(read).message, error);
    }

    // The stored settings as the window shows them, each overridden by its
    // option and by nothing else.
    void requests() {
        TPassSettings stored = Stored(true);
        // Both numbers lie above what the window allows, so the request must bring 500 down to 128
        // and 60000 down to 50000.
        stored.PasswordLengthFixed = 500;
        stored.Output = 60000;
        const auto plain = std::get<TCliRequest>(Read("", stored));
        QCOMPARE(plain.count, 50000);
        QCOMPARE(plain.settings.PasswordLengthFixed, 128);
        QCOMPARE(plain.settings.LengthKind, 1);
        QCOMPARE(plain.lineEnd, QByteArray("\n"));
        QVERIFY(!plain.output);

        // Gives every overriding option at once, so each stored value has to yield to its own
        // option.
        const auto all =
            std::get<TCliRequest>(Read("-n 7 -l 30 -c us -x XYZ -s --crlf -o list.txt", stored));
        QCOMPARE(all.count, 7);
        // The stored kind was 1, a range; -l has to switch it to a fixed length as well as set the
        // number.
        QCOMPARE(all.settings.LengthKind, 0);
        QCOMPARE(all.settings.PasswordLengthFixed, 30);
        // -c replaces the stored classes and does not add to them: l and d were on and are now
        // off. The extra parentheses keep the commas in braces from splitting the macro's
        // arguments.
        QCOMPARE((std::array{all.settings.Char1, all.settings.Char2, all.settings.Char3,
                             all.settings.Char4}),
                 (std::array{false, true, false, true}));
        // -x replaces the stored "abc", and -s then appends the look-alikes to it.
        QCOMPARE(all.settings.ExclusionChar,
                 QStringLiteral("XYZ") +
                     QString::fromUtf16(SimilarChars.data(), qsizetype(SimilarChars.size())));
        QCOMPARE(all.lineEnd, QByteArray("\r\n"));
        QCOMPARE(all.output, QStringLiteral("list.txt"));

        const auto range = std::get<TCliRequest>(Read("-r 9-16", stored));
        QCOMPARE(range.settings.LengthKind, 1);
        QCOMPARE(range.settings.PasswordLengthStart, 9);
        QCOMPARE(range.settings.PasswordLengthEnd, 16);
        // Without -x the stored exclusion stays.
        QCOMPARE(range.settings.ExclusionChar, QStringLiteral("abc"));
    }

    void helpAndVersion() {
        // Help wins even after another valid option on the same line.
        const auto help = std::get<TCliCommand>(ParseCommandLine(Line("-n 3 --help")));
        QCOMPARE(help.action, TCliCommand::TAction::Help);
        const auto version = std::get<TCliCommand>(ParseCommandLine(Line("--version")));
        QCOMPARE(version.action, TCliCommand::TAction::Version);
        QVERIFY(HelpText().contains(QStringLiteral("--settings FILE")));
    }
};

QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_CliArguments.moc"
