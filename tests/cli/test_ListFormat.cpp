// The layouts of sortena-cli's output, byte for byte: lines, CSV by RFC
// 4180's quoting, TSV by IANA's (none), JSON's escapes, with names and
// without.
#include "cli/ListFormat.h"
#include "cli/NameList.h"
#include "storage/PasswordList.h"

#include <QtTest>

// Runs the same three passwords through TListRows in each layout and compares the joined text with
// a literal. layouts_data gives the format, whether names go along and the expected bytes; layouts
// runs once per row and joins what Start, WriteRows and End give, in that order. The format is a
// type of its own, so it is declared to Qt's meta-type system to travel as a test column.
Q_DECLARE_METATYPE(TListFormat)

class TestListFormat : public QObject {
    Q_OBJECT

private slots:
    void layouts_data() {
        QTest::addColumn<TListFormat>("format");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("expected");
        // The passwords below: one plain, one with a comma and quotes, one
        // with a backslash.
        QTest::newRow("lines") << TListFormat::Lines << false
                               << QByteArray("START"
                                             "ab12\n\"x,\"y\na\\b\n");
        QTest::newRow("csv") << TListFormat::Csv << false
                             << QByteArray("START"
                                           "ab12\r\n\"\"\"x,\"\"y\"\r\na\\b\r\n");
        QTest::newRow("csv with names") << TListFormat::Csv << true
                                        << QByteArray("START"
                                                      "name,password\r\n"
                                                      "山田 花子,ab12\r\n"
                                                      "\"Tanaka, Taro\",\"\"\"x,\"\"y\"\r\n"
                                                      "\"\"\"Q\"\" Lee\tx\",a\\b\r\n");
        // TSV as IANA has it: nothing quoted, a quote a character.
        QTest::newRow("tsv with names") << TListFormat::Tsv << true
                                        << QByteArray("START"
                                                      "name\tpassword\r\n"
                                                      "山田 花子\tab12\r\n"
                                                      "Tanaka, Taro\t\"x,\"y\r\n"
                                                      "\"Q\" Lee x\ta\\b\r\n");
        QTest::newRow("json") << TListFormat::Json << false
                              << QByteArray(
                                     "START"
                                     "[\n  \"ab12\",\n  \"\\\"x,\\\"y\",\n  \"a\\\\b\"\n]\n");
        QTest::newRow("json with names")
            << TListFormat::Json << true
            << QByteArray("START"
                          "[\n"
                          "  {\"name\": \"山田 花子\", \"password\": \"ab12\"},\n"
                          "  {\"name\": \"Tanaka, Taro\", \"password\": \"\\\"x,\\\"y\"},\n"
                          "  {\"name\": \"\\\"Q\\\" Lee\\tx\", \"password\": \"a\\\\b\"}\n"
                          "]\n");
    }
    void layouts() {
        QFETCH(TListFormat, format);
        QFETCH(bool, named);
        QFETCH(QByteArray, expected);
        TPasswordList list;
        for (const char *password : {"ab12", "\"x,\"y", "a\\b"})
            list.AppendAscii(password);
        // A tab in the last name, where fields are not separated by tabs
        // (a TSV's names never hold one).
        const bool tsv = format == TListFormat::Tsv;
        auto names = ReadNames(tsv ? "山田 花子\nTanaka, Taro\n\"Q\" Lee x\n"
                                   : "山田 花子\nTanaka, Taro\n\"Q\" Lee\tx\n",
                               TNameRules{!tsv, true}, 10);
        TListRows rows(format, named ? &std::get<TNameList>(names) : nullptr, "START", "\n");
        QByteArray out = rows.Start();
        QByteArray piece;
        piece.reserve(8);
        QVERIFY(list.WriteRows(piece, rows, [&](QByteArrayView text) {
            out.append(text);
            return true;
        }));
        out.append(rows.End());
        QCOMPARE(out, expected);
    }
};

QTEST_APPLESS_MAIN(TestListFormat)
#include "test_ListFormat.moc"
