// The word lists of passphrases as sortena-cli reads them: each line's word,
// bare or after its dice numbers, in the case asked for, and every line that
// cannot be one refused with its number, however the text comes in pieces.
#include "cli/WordReader.h"

#include <QtTest>

namespace {

using TKind = TWordsFault::TKind;

// The list's words as text, or its fault as "kind line character first".
QString Outcome(std::variant<TWordList, TWordsFault> read) {
    // Words and faults both become text, so a single column can hold either outcome and a mismatch
    // shows both in full.
    if (const auto *fault = std::get_if<TWordsFault>(&read))
        return QStringLiteral("fault %1 line %2 U+%3 first %4")
            .arg(int(fault->kind))
            .arg(fault->line)
            .arg(uint(fault->character), 0, 16)
            .arg(fault->firstLine);
    const TWordList &words = std::get<TWordList>(read);
    QStringList text;
    for (qsizetype i = 0; i < words.Count(); ++i)
        text << QString::fromUtf8(words.At(i));
    return text.join(u'|');
}

// Goes through Outcome, so expected and actual faults are always worded alike. The tables give
// first only for Repeated, where it is the line of the earlier word.
QString Fault(TKind kind, int line, char32_t character = 0, int first = 0) {
    return Outcome(TWordsFault{kind, line, character, first});
}

// pieceSize has to be at least 1, or the loop would not move on. Finish is asked after a refusal
// as well, since it holds the fault.
QString Read(const QByteArray &text, const TWordRules &rules, qsizetype pieceSize) {
    TWordReader reader(rules);
    // The last piece may be shorter: ten bytes in pieces of four are read as 4, 4 and 2.
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        if (!reader.Take(QByteArrayView(text).sliced(at, std::min(pieceSize, text.size() - at))))
            break;
    return Outcome(reader.Finish());
}

} // namespace

// Both tables have the same four columns, so a change to one has to be made in Columns, Row and
// Check together. limits stands apart because it sets its own maximum and feeds the reader piece
// by piece.
class TestWordReader : public QObject {
    Q_OBJECT

    // The columns of both tables, and a row of them.
    static void Columns() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("separator");
        // Carried as int, which needs no metatype declaration; Row casts the case in and Check
        // casts it back.
        QTest::addColumn<int>("wordCase");
        QTest::addColumn<QString>("outcome");
    }
    static void Row(const char *name, const QByteArray &text, const char *separator,
                    TWordCase wordCase, const QString &outcome) {
        QTest::newRow(name) << text << QByteArray(separator) << int(wordCase) << outcome;
    }

    // Read whole, and a byte at a time.
    static void Check() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, separator);
        QFETCH(int, wordCase);
        QFETCH(QString, outcome);
        const TWordRules rules{TWordCase(wordCase), separator};
        // An empty text would make the piece size 0, which Read cannot take, so it is raised to 1.
        QCOMPARE(Read(text, rules, qMax<qsizetype>(text.size(), 1)), outcome);
        QCOMPARE(Read(text, rules, 1), outcome);
    }

private slots:
    void words_data() {
        Columns();
        const auto row = Row;
        const TWordCase lower = TWordCase::Lower;
        row("bare words, the last without its line end", "apple\nbirch\ncafé", "-", lower,
            QStringLiteral("apple|birch|café"));
        // The literal is split so that \xBF does not take the digits after it as more hex.
        row("dice numbers and a tab, CR LF, a byte-order mark, empty lines",
            "\xEF\xBB\xBF"
            "11111\tabacus\r\n\r\n\n11112\tabdomen\r\n",
            "-", lower, QStringLiteral("abacus|abdomen"));
        // Digits are dice numbers only when a tab follows them: 2024 is itself the word, while
        // 11111 before the tab is dropped.
        row("a word of digits alone", "2024\n11111\t2025\n", "-", lower,
            QStringLiteral("2024|2025"));
        // ß becomes SS, so changing the case can make a word longer.
        row("written in the case asked for", "Straße\nÉcole\n", "-", TWordCase::Upper,
            QStringLiteral("STRASSE|ÉCOLE"));
        row("title case", "mIxEd\nélan\n", "-", TWordCase::Title, QStringLiteral("Mixed|Élan"));
        // The separator is looked for after the case is applied: bY becomes BY, which holds no
        // small y. In refusals_data box becomes BOX and does hold the X.
        row("a separator of words' letters, after the case", "ax\nbY\n", "y", TWordCase::Upper,
            QStringLiteral("AX|BY"));
        row("no separator: a word may hold a dash", "a-b\ncd\n", "", lower,
            QStringLiteral("a-b|cd"));
    }
    void words() { Check(); }

    void refusals_data() {
        Columns();
        const auto row = Row;
        const TWordCase lower = TWordCase::Lower;
        row("not UTF-8", "ok\n\xC3(\n", "-", lower, Fault(TKind::NotUtf8, 2));
        row("an overlong form", "ok\n\xC0\xAF\n", "-", lower, Fault(TKind::NotUtf8, 2));
        row("a surrogate", "\xED\xA0\x80\n", "-", lower, Fault(TKind::NotUtf8, 1));
        // E2 82 lacks its third byte, which shows only when the text ends.
        row("a sequence cut off at the end", "ok\nab\xE2\x82", "-", lower,
            Fault(TKind::NotUtf8, 2));
        row("a tab without dice numbers", "ok\na\tb\n", "-", lower,
            Fault(TKind::ControlCharacter, 2));
        // Only the tab right after the dice numbers divides; the second one belongs to the word
        // and is refused there.
        row("a tab after the word's", "11111\ta\tb\n", "-", lower,
            Fault(TKind::ControlCharacter, 1));
        row("a lone CR", "ok\r\nab\rcd\n", "-", lower, Fault(TKind::ControlCharacter, 2));
        row("an escape", "ok\n\n\x1B[0m\n", "-", lower, Fault(TKind::ControlCharacter, 3));
        row("a space", "ok\nice cream\n", "-", lower, Fault(TKind::Space, 2));
        row("a no-break space",
            "ok\nice\xC2\xA0"
            "cream\n",
            "-", lower, Fault(TKind::Space, 2));
        row("an ideographic space", "ok\n\xE3\x80\x80\n", "-", lower, Fault(TKind::Space, 2));
        row("a line separator", "ok\na\xE2\x80\xA8\n", "-", lower, Fault(TKind::Space, 2));
        row("a zero-width space",
            "ok\na\xE2\x80\x8B"
            "b\n",
            "-", lower, Fault(TKind::Invisible, 2, 0x200B));
        row("a direction control",
            "\xE2\x80\xAE"
            "abc\n",
            "-", lower, Fault(TKind::Invisible, 1, 0x202E));
        row("no character", "ok\nab\xEF\xBF\xBF\n", "-", lower, Fault(TKind::NotText, 2, 0xFFFF));
        row("a private one", "ok\n\xEE\x80\x80\n", "-", lower, Fault(TKind::NotText, 2, 0xE000));
        row("dice numbers and no word", "11111\tok\n11112\t\n", "-", lower,
            Fault(TKind::NoWord, 2));
        row("the separator", "ok\ndrop-down\n", "-", lower, Fault(TKind::Separator, 2));
        row("the separator once in upper case", "ok\nbox\n", "X", TWordCase::Upper,
            Fault(TKind::Separator, 2));
        row("a word twice", "one\ntwo\n\nthree\ntwo\n", "-", lower,
            Fault(TKind::Repeated, 5, 0, 2));
        row("a word twice once in the case asked for", "Polish\npolish\n", "-", lower,
            Fault(TKind::Repeated, 2, 0, 1));
        row("dice numbers do not make a word differ", "11111\tone\n11112\tone\n", "-", lower,
            Fault(TKind::Repeated, 2, 0, 1));
        row("one word", "\r\nonly\n\n", "-", lower, Fault(TKind::TooFew, 0));
        row("nothing", "", "-", lower, Fault(TKind::TooFew, 0));
        // The longest word allowed, accepted here to stand beside the refusal of 101. It has no
        // line end, so Finish has to complete it.
        row("a word of 100 UTF-16 units", "ok\n" + QByteArray(100, 'a'), "-", lower,
            QStringLiteral("ok|") + QString(100, u'a'));
        row("a word of 101", "ok\n" + QByteArray(101, 'a') + '\n', "-", lower,
            Fault(TKind::TooLong, 2));
        // 500 + 1 + 12 = 513 bytes. The word has only 12 letters, so it is the length of the line
        // that refuses it.
        row("a line of 513 bytes", "ok\n" + QByteArray(500, '1') + "\t" + QByteArray(12, 'a'), "-",
            lower, Fault(TKind::TooLong, 2));
    }
    void refusals() { Check(); }

    // The most words, and one more refused with the limit's line; a line
    // that never ends refused as soon as it is too long for a word.
    void limits() {
        TWordReader three({TWordCase::Lower, "-"}, 3);
        QVERIFY(three.Take("a\nb\nc\n"));
        QVERIFY(!three.Take("d\n"));
        QCOMPARE(Outcome(three.Finish()), Fault(TKind::TooMany, 4));

        TWordReader endless({TWordCase::Lower, "-"});
        QVERIFY(endless.Take("ok\n"));
        qsizetype taken = 0;
        while (endless.Take(QByteArray(64, 'a')))
            taken += 64;
        // No exact number is asked for, as the limit on the word may stop the line before the
        // limit on its bytes does; eight pieces of 64 are the most allowed.
        QVERIFY2(taken <= 512, qPrintable(QString::number(taken)));
        QCOMPARE(Outcome(endless.Finish()), Fault(TKind::TooLong, 2));
    }
};

QTEST_GUILESS_MAIN(TestWordReader)
#include "test_WordReader.moc"
