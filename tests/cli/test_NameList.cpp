// The account names of --names: lines of UTF-8 text, read and checked whole.
#include "cli/NameList.h"

#include <QtTest>

// Checks that ReadNames turns a text either into a TNameList or into a TNamesFault with a kind and
// a line, never a part of both. names takes the accepted texts and compares the names in order;
// faults takes the refused ones and compares kind and line. Both pass a limit of 10 names, which
// the last row of faults_data depends on.
Q_DECLARE_METATYPE(TNamesFault::TKind)

namespace {

// Copies the names out into a list of byte arrays, which QCOMPARE can compare as a whole with the
// expected one.
QList<QByteArray> Names(const TNameList &list) {
    QList<QByteArray> names;
    for (std::int64_t i = 0; i < list.Count(); ++i)
        names << list.At(i).toByteArray();
    return names;
}

} // namespace

class TestNameList : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("tabsAllowed");
        QTest::addColumn<QList<QByteArray>>("names");
        using L = QList<QByteArray>;
        QTest::newRow("LF lines") << QByteArray("a\nb\nc\n") << false << L{"a", "b", "c"};
        QTest::newRow("CR LF lines, the last without an end")
            << QByteArray("a\r\nb") << false << L{"a", "b"};
        // The literal is split because a hex escape runs on over every hex digit: written
        // together, \xBF and the a would be read as one escape.
        QTest::newRow("a leading byte-order mark ignored") << QByteArray("\xEF\xBB\xBF"
                                                                         "a\n")
                                                           << false << L{"a"};
        QTest::newRow("empty lines skipped")
            << QByteArray("\n\na\n\r\n\nb\n\n") << false << L{"a", "b"};
        QTest::newRow("Japanese, commas, quotes and spaces as they are")
            << QByteArray("山田 花子\n\"Tanaka\", Taro\n a \n") << false
            << L{"山田 花子", "\"Tanaka\", Taro", " a "};
        QTest::newRow("a tab where fields are not tab-separated")
            << QByteArray("a\tb\n") << true << L{"a\tb"};
        QTest::newRow("four-byte characters")
            << QByteArray("\xF0\x9F\x98\x80\n") << false << L{"\xF0\x9F\x98\x80"};
    }
    void names() {
        QFETCH(QByteArray, text);
        QFETCH(bool, tabsAllowed);
        QFETCH(QList<QByteArray>, names);
        auto read = ReadNames(text, tabsAllowed, 10);
        // Checked first, because std::get throws when the result holds a fault instead.
        QVERIFY(std::holds_alternative<TNameList>(read));
        QCOMPARE(Names(std::get<TNameList>(read)), names);
    }

    // What is refused, with the line it is on (empty lines counted).
    void faults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("tabsAllowed");
        QTest::addColumn<TNamesFault::TKind>("kind");
        QTest::addColumn<int>("line");
        using K = TNamesFault::TKind;
        QTest::newRow("a byte of no UTF-8")
            << QByteArray("ok\n\n\xFF\n") << true << K::NotUtf8 << 3;
        QTest::newRow("a stray continuation byte")
            << QByteArray("a\x80") << true << K::NotUtf8 << 1;
        // C0 80 would decode to U+0000, which UTF-8 must write as a single byte, so the form
        // itself is refused before its value matters.
        QTest::newRow("an overlong form") << QByteArray("\xC0\x80") << true << K::NotUtf8 << 1;
        QTest::newRow("an overlong three-byte form")
            << QByteArray("\xE0\x80\x80") << true << K::NotUtf8 << 1;
        QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << true << K::NotUtf8 << 1;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << true << K::NotUtf8 << 1;
        QTest::newRow("cut short by the line's end")
            << QByteArray("a\n\xE3\x81\nb\n") << true << K::NotUtf8 << 2;
        QTest::newRow("Shift_JIS") << QByteArray("\x8E\x52\x93\x63\n") << true << K::NotUtf8 << 1;
        QTest::newRow("a control character") << QByteArray("a\nb\x01"
                                                           "c\n")
                                             << true << K::ControlCharacter << 2;
        // The length is passed because the constructor would otherwise stop at the NUL and see
        // just "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << true << K::ControlCharacter << 1;
        QTest::newRow("DEL") << QByteArray("a\x7F") << true << K::ControlCharacter << 1;
        // C2 85 is well-formed UTF-8, so the fault is the character it stands for, not the
        // encoding.
        QTest::newRow("a C1 control (U+0085)")
            << QByteArray("a\xC2\x85") << true << K::ControlCharacter << 1;
        QTest::newRow("a CR alone") << QByteArray("a\rb\n") << true << K::ControlCharacter << 1;
        QTest::newRow("a tab in tab-separated fields")
            << QByteArray("\n\na\tb\n") << false << K::Tab << 3;
        // No single line is to blame when there are no names, so the line is 0.
        QTest::newRow("nothing") << QByteArray() << true << K::NoNames << 0;
        QTest::newRow("empty lines only") << QByteArray("\n\r\n\n") << true << K::NoNames << 0;
        QTest::newRow("a byte-order mark only")
            << QByteArray("\xEF\xBB\xBF") << true << K::NoNames << 0;
        QTest::newRow("one name too many")
            << QByteArray("a\n\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n") << true << K::TooMany << 12;
    }
    void faults() {
        QFETCH(QByteArray, text);
        QFETCH(bool, tabsAllowed);
        QFETCH(TNamesFault::TKind, kind);
        QFETCH(int, line);
        auto read = ReadNames(text, tabsAllowed, 10);
        QVERIFY(std::holds_alternative<TNamesFault>(read));
        QCOMPARE(std::get<TNamesFault>(read).kind, kind);
        QCOMPARE(std::get<TNamesFault>(read).line, line);
    }
};

QTEST_APPLESS_MAIN(TestNameList)
#include "test_NameList.moc"
