// The account names of --names: lines of UTF-8 text, checked as they
// arrive, whole or a byte at a time.
#include "cli/NameList.h"

#include <QtTest>

// Runs byte strings through the reader of account names and compares the names or the fault that
// come out with tables of expected ones. Read takes a text either whole through ReadNames or byte
// by byte through TNameReader, and names and faults do both for each row, so a result must not
// depend on where a piece ends. The two endless tests drive TNameReader directly, with one piece
// repeated until Take returns false. The metatype declarations let fault kinds and rules travel
// through the tables' columns.
Q_DECLARE_METATYPE(TNamesFault::TKind)
Q_DECLARE_METATYPE(TNameRules)

namespace {

// The rules of the lines and JSON formats, of CSV and of TSV.
constexpr TNameRules kAny{};
// The first flag lets a name hold a tab, the second lets it start as a formula does: under kCsv
// "a\tb" is a name, "=1+1" is refused.
constexpr TNameRules kCsv{true, false};
// With tabs ruled out altogether, a tab at the start is a Tab fault here, where kCsv makes it a
// FormulaStart.
constexpr TNameRules kTsv{false, false};

// fromUcs4 gives a temporary of one or two UTF-16 units and the view points into it, so toUtf8 has
// to stay in the same expression. U+200D becomes E2 80 8D.
QByteArray Utf8(char32_t code) {
    return QStringView(QChar::fromUcs4(code)).toUtf8();
}

QList<QByteArray> Names(const TNameList &list) {
    QList<QByteArray> names;
    for (std::int64_t i = 0; i < list.Count(); ++i)
        names << list.At(i).toByteArray();
    return names;
}

// The text read whole, or a byte at a time: every place a piece may end,
// within a UTF-8 sequence, between CR and LF, within a byte-order mark.
std::variant<TNameList, TNamesFault> Read(const QByteArray &text, TNameRules rules, bool bytewise,
                                          std::int64_t most = 10) {
    if (!bytewise)
        return ReadNames(text, rules, most);
    TNameReader reader(rules, most);
    // Stops at the first refusal and leaves the fault to Finish. Finish alone can judge a sequence
    // still open when the text ends, and an empty text never reaches Take at all.
    for (qsizetype at = 0; at < text.size() && reader.Take(text.sliced(at, 1)); ++at) {
    }
    return reader.Finish();
}

} // namespace

class TestNameList : public QObject {
    Q_OBJECT

private slots:
    // Several rows are near misses of rows in faults_data under the same rules: " =1" passes here
    // because a space comes first, while "=1+1" is refused there.
    void names_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TNameRules>("rules");
        QTest::addColumn<QList<QByteArray>>("names");
        using L = QList<QByteArray>;
        QTest::newRow("LF lines") << QByteArray("a\nb\nc\n") << kTsv << L{"a", "b", "c"};
        QTest::newRow("CR LF lines, the last without an end")
            << QByteArray("a\r\nb") << kTsv << L{"a", "b"};
        // The literal is split after \xBF because a hex escape takes in every hex digit that
        // follows, and the a is one.
        QTest::newRow("a leading byte-order mark ignored") << QByteArray("\xEF\xBB\xBF"
                                                                         "a\n")
                                                           << kTsv << L{"a"};
        // The CR LF in the middle is an empty line too, so its CR must not count as a name.
        QTest::newRow("empty lines skipped")
            << QByteArray("\n\na\n\r\n\nb\n\n") << kTsv << L{"a", "b"};
        QTest::newRow("Japanese, commas, quotes and spaces as they are")
            << QByteArray("山田 花子\n\"Tanaka\", Taro\n a \n") << kTsv
            << L{"山田 花子", "\"Tanaka\", Taro", " a "};
        QTest::newRow("a tab where fields are not tab-separated")
            << QByteArray("a\tb\n") << kCsv << L{"a\tb"};
        QTest::newRow("four-byte characters")
            << QByteArray("\xF0\x9F\x98\x80\n") << kTsv << L{"\xF0\x9F\x98\x80"};
        QTest::newRow("joiners within a name")
            << "क्" + Utf8(0x200D) + "ष\na" + Utf8(0x200C) + "b" << kTsv
            << L{"क्" + Utf8(0x200D) + "ष", "a" + Utf8(0x200C) + "b"};
        QTest::newRow("spaces and a zero-width space beside something visible")
            << Utf8(0x3000) + "x" + Utf8(0x200B) + Utf8(0x202F) << kTsv
            << L{Utf8(0x3000) + "x" + Utf8(0x200B) + Utf8(0x202F)};
        QTest::newRow("a byte-order mark within a name kept")
            << "a" + Utf8(0xFEFF) + "b" << kTsv << L{"a" + Utf8(0xFEFF) + "b"};
        // The text really holds EF BF BD. A reader that looked for U+FFFD after decoding to find
        // broken bytes would refuse this name wrongly.
        QTest::newRow("the replacement character, U+FFFD")
            << Utf8(0xFFFD) << kTsv << L{Utf8(0xFFFD)};
        QTest::newRow("formula starts where no spreadsheet reads them")
            << "=1+1\n+1\n-x\n@a\n\tb\n" + Utf8(0xFF1D) + "1" << kAny
            << L{"=1+1", "+1", "-x", "@a", "\tb", Utf8(0xFF1D) + "1"};
        QTest::newRow("formula signs after the start")
            << QByteArray("a=1\n =1\nx-y@z\n") << kCsv << L{"a=1", " =1", "x-y@z"};
        QTest::newRow("the longest name")
            << QByteArray(32'767, 'a') << kCsv << L{QByteArray(32'767, 'a')};
        // Each character is four bytes but two UTF-16 units: 2 × 16,383 + 1 = 32,767 units in
        // 65,533 bytes, so the limit cannot be counted in bytes.
        QTest::newRow("the longest name, in pairs of UTF-16 units and one more")
            << QByteArray("\xF0\x9F\x98\x80").repeated(16'383) + "a" << kCsv
            << L{QByteArray("\xF0\x9F\x98\x80").repeated(16'383) + "a"};
    }
    void names() {
        QFETCH(QByteArray, text);
        QFETCH(TNameRules, rules);
        QFETCH(QList<QByteArray>, names);
        for (const bool bytewise : {false, true}) {
            auto read = Read(text, rules, bytewise);
            // Has to come before std::get, which throws if the variant holds the fault instead.
            QVERIFY2(std::holds_alternative<TNameList>(read),
                     bytewise ? "a byte at a time" : "whole");
            QCOMPARE(Names(std::get<TNameList>(read)), names);
        }
    }

    // What is refused, with the line it is on (empty lines counted), and
    // the character where the message names it.
    void faults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TNameRules>("rules");
        QTest::addColumn<TNamesFault::TKind>("kind");
        QTest::addColumn<int>("line");
        // Stays 0 for a fault that names no character.
        QTest::addColumn<uint>("character");
        using K = TNamesFault::TKind;
        const auto row = [](const char *name, const QByteArray &text, TNameRules rules, K kind,
                            int line, char32_t character = 0) {
            QTest::newRow(name) << text << rules << kind << line << uint(character);
        };
        row("a byte of no UTF-8", "ok\n\n\xFF\n", kAny, K::NotUtf8, 3);
        row("a stray continuation byte", "a\x80", kAny, K::NotUtf8, 1);
        row("an overlong form", "\xC0\x80", kAny, K::NotUtf8, 1);
        row("an overlong three-byte form", "\xE0\x80\x80", kAny, K::NotUtf8, 1);
        row("an overlong four-byte form", "\xF0\x8F\xBF\xBF", kAny, K::NotUtf8, 1);
        row("a surrogate", "\xED\xA0\x80", kAny, K::NotUtf8, 1);
        row("past U+10FFFF", "\xF4\x90\x80\x80", kAny, K::NotUtf8, 1);
        row("cut short by the line's end", "a\n\xE3\x81\nb\n", kAny, K::NotUtf8, 2);
        row("cut short by the text's end", "a\n\xF0\x9F\x98", kAny, K::NotUtf8, 2);
        // EF BB could still become a byte-order mark, so it can be judged only when the text ends.
        row("a byte-order mark cut short", "\xEF\xBB", kAny, K::NotUtf8, 1);
        row("Shift_JIS", "\x8E\x52\x93\x63\n", kAny, K::NotUtf8, 1);
        row("a control character",
            "a\nb\x01"
            "c\n",
            kAny, K::ControlCharacter, 2);
        // The length is given because a literal converted without it would end at the NUL and
        // leave only the a.
        row("NUL", QByteArray("a\0b", 3), kAny, K::ControlCharacter, 1);
        row("DEL", "a\x7F", kAny, K::ControlCharacter, 1);
        row("a C1 control (U+0085)", "a\xC2\x85", kAny, K::ControlCharacter, 1);
        // A CR is accepted only right before an LF, so the reader has to hold it back until the
        // next byte, or the end of the text, decides.
        row("a CR alone", "a\rb\n", kAny, K::ControlCharacter, 1);
        row("a CR that ends the text", "a\nb\r", kAny, K::ControlCharacter, 2);
        row("two CRs before an LF", "a\r\r\n", kAny, K::ControlCharacter, 1);
        row("a tab in tab-separated fields", "\n\na\tb\n", kTsv, K::Tab, 3);
        row("a tab that starts a TSV name", "\tb\n", kTsv, K::Tab, 1);
        for (const char32_t code : {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                                    0x2066, 0x2067, 0x2068, 0x2069, 0x2028, 0x2029}) {
            const QByteArray name = QStringLiteral("U+%1")
                                        .arg(uint(code), 4, 16, QLatin1Char('0'))
                                        .toUpper()
                                        .toLatin1();
            // Visible letters stand on both sides, so the name is refused for this character and
            // not as an invisible one.
            row(name.constData(), "ok\r\nabc" + Utf8(code) + "def\r\n", kAny, K::Misleading, 2,
                code);
        }
        // U+FFFE and U+FFFF have well-formed UTF-8 but are noncharacters, hence NotText and not
        // NotUtf8.
        row("U+FFFE", "a\n" + Utf8(0xFFFE), kAny, K::NotText, 2, 0xFFFE);
        row("U+FFFF", Utf8(0xFFFF) + "a", kAny, K::NotText, 1, 0xFFFF);
        row("spaces only", "a\n   \n", kAny, K::Invisible, 2);
        row("a tab only", "\t\n", kAny, K::Invisible, 1);
        row("every space separator",
            " " + Utf8(0xA0) + Utf8(0x1680) + Utf8(0x2000) + Utf8(0x200A) + Utf8(0x202F) +
                Utf8(0x205F) + Utf8(0x3000),
            kAny, K::Invisible, 1);
        row("joiners only", Utf8(0x200C) + Utf8(0x200D), kAny, K::Invisible, 1);
        row("zero-width characters only", Utf8(0x200B) + Utf8(0x2060), kAny, K::Invisible, 1);
        row("a byte-order mark on a line of its own", "a\n" + Utf8(0xFEFF), kAny, K::Invisible, 2);
        row("a byte-order mark, then spaces", "\xEF\xBB\xBF  \n", kAny, K::Invisible, 1);
        row("= in a CSV", "a\n=1+1\n", kCsv, K::FormulaStart, 2);
        row("+ in a TSV", "+81 3\n", kTsv, K::FormulaStart, 1);
        row("- in a CSV", "-2\n", kCsv, K::FormulaStart, 1);
        row("@ in a CSV", "@SUM(A1)\n", kCsv, K::FormulaStart, 1);
        row("a tab in a CSV", "\tx\n", kCsv, K::FormulaStart, 1);
        // The ignored mark must not hide that the name itself begins with =.
        row("after a byte-order mark", "\xEF\xBB\xBF=1\n", kCsv, K::FormulaStart, 1);
        row("full-width =", Utf8(0xFF1D) + "1", kCsv, K::FormulaStart, 1);
        row("full-width +", Utf8(0xFF0B) + "1", kTsv, K::FormulaStart, 1);
        row("full-width -", Utf8(0xFF0D) + "1", kCsv, K::FormulaStart, 1);
        row("full-width @", Utf8(0xFF20) + "a", kCsv, K::FormulaStart, 1);
        row("one UTF-16 unit too long", "a\n" + QByteArray(32'768, 'a') + "\n", kAny, K::TooLong,
            2);
        row("one UTF-16 unit too long, in pairs", QByteArray("\xF0\x9F\x98\x80").repeated(16'384),
            kAny, K::TooLong, 1);
        row("nothing", QByteArray(), kAny, K::NoNames, 0);
        row("empty lines only", "\n\r\n\n", kAny, K::NoNames, 0);
        row("a byte-order mark only", "\xEF\xBB\xBF", kAny, K::NoNames, 0);
        row("one name too many", "a\n\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n", kAny, K::TooMany, 12);
    }
    void faults() {
        QFETCH(QByteArray, text);
        QFETCH(TNameRules, rules);
        QFETCH(TNamesFault::TKind, kind);
        QFETCH(int, line);
        QFETCH(uint, character);
        for (const bool bytewise : {false, true}) {
            auto read = Read(text, rules, bytewise);
            QVERIFY2(std::holds_alternative<TNamesFault>(read),
                     bytewise ? "a byte at a time" : "whole");
            const TNamesFault fault = std::get<TNamesFault>(read);
            QCOMPARE(fault.kind, kind);
            QCOMPARE(fault.line, line);
            QCOMPARE(uint(fault.character), character);
        }
    }

    // A line that never ends is refused once it is too long, not read on:
    // what arrives after it is not taken.
    void endlessLine() {
        TNameReader reader(kAny, 10);
        const QByteArray piece(4096, 'a');
        int taken = 0;
        // The bound of 1000 ends the test even if the reader never refuses.
        while (taken < 1000 && reader.Take(piece))
            ++taken;
        // 7 × 4,096 = 28,672 units still fit; an eighth piece makes 32,768.
        QCOMPARE(taken, 7); // the eighth piece passes 32,767
        // An LF would end the line, but a refusal is final: it must not start a new name or
        // replace the first fault.
        QVERIFY(!reader.Take("\n"));
        auto read = reader.Finish();
        QVERIFY(std::holds_alternative<TNamesFault>(read));
        QCOMPARE(std::get<TNamesFault>(read).kind, TNamesFault::TKind::TooLong);
    }

    // Names that never end: refused at the first one past the most.
    void endlessNames() {
        TNameReader reader(kAny, 1000);
        const QByteArray piece = QByteArray("y\n").repeated(100);
        int taken = 0;
        while (taken < 1000 && reader.Take(piece))
            ++taken;
        QCOMPARE(taken, 10);
        auto read = reader.Finish();
        QVERIFY(std::holds_alternative<TNamesFault>(read));
        QCOMPARE(std::get<TNamesFault>(read).kind, TNamesFault::TKind::TooMany);
        QCOMPARE(std::get<TNamesFault>(read).line, 1001);
    }
};

QTEST_APPLESS_MAIN(TestNameList)
#include "test_NameList.moc"
