/*
 * Fixes which texts ParseInteger takes as a 32-bit integer and what they are worth. The table in
 * parse_data pairs a text with its value or marks it as invalid, and parse compares the optional
 * that comes back.
 */
#include "runtime/IntegerRule.h"

#include <QtTest>

using runtime::ParseInteger;

class TestIntegerRule : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        auto ok = [](const char *text, int value) {
            QTest::addRow("\"%s\"", text) << QString::fromUtf8(text) << true << value;
        };
        // The 0 merely fills the column; parse does not look at the value of an invalid row.
        auto bad = [](const char *text) {
            QTest::addRow("\"%s\"", text) << QString::fromUtf8(text) << false << 0;
        };
        ok("0", 0);
        ok("12", 12);
        ok("2", 2);
        ok("-1", -1);
        ok("+7", 7);
        ok(" 12", 12);
        ok("   -12", -12);
        ok("007", 7);
        ok("2147483647", 2147483647);
        // The magnitude is one more than an int can hold, so the range must be judged with the
        // sign.
        ok("-2147483648", INT_MIN);
        ok("+2147483647", 2147483647);
        ok("0x20", 32);
        ok("0X20", 32);
        ok("$20", 32);
        ok("x20", 32);
        ok("X20", 32);
        ok("-0x10", -16);
        ok("+$ff", 255);
        // Hexadecimal digits give the 32 bits themselves, so $FFFFFFFF is -1, and a minus before
        // it makes 1.
        ok("$FFFFFFFF", -1);
        ok("0xffffffff", -1);
        ok("-$FFFFFFFF", 1);
        ok("$80000000", INT_MIN);
        ok("$7FFFFFFF", 2147483647);
        // Leading zeros do not count towards the size: 15 digits, value 1.
        ok("$000000000000001", 1);
        ok(" $a", 10);
        bad("");
        bad(" ");
        bad("+");
        bad("-");
        bad("+-1");
        bad("--1");
        bad("- 1");
        // Spaces are skipped in front only.
        bad("12 ");
        bad("12abc");
        bad("yes");
        bad("true");
        bad("1.5");
        bad("1,000");
        bad("2147483648");
        bad("-2147483649");
        bad("99999999999999999999");
        // Needs 33 bits, one more than fit.
        bad("$100000000");
        bad("0x123456789");
        bad("0x");
        bad("0X");
        bad("$");
        bad("x");
        bad("-$");
        bad("$G");
        bad("0x1g");
        // A single 0 may stand before the x.
        bad("00x10");
        bad("$-1");
        bad("\t12");
        bad("１２"); // full-width digits
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<std::int32_t> parsed = ParseInteger(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }
};

QTEST_GUILESS_MAIN(TestIntegerRule)
#include "test_IntegerRule.moc"
