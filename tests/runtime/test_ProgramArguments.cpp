// Arguments as text and back: a parser of text sees every argument, and
// what it hands back is the bytes that were given, text or not.
#include "runtime/ProgramArguments.h"

#include <QtTest>

using runtime::ArgumentBytes;
using runtime::ArgumentText;

class TestProgramArguments : public QObject {
    Q_OBJECT

private slots:
    void throughTextAndBack_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The text a valid argument reads as; for the others, how many of
        // their bytes are no part of a character.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("escaped");
        const auto valid = [](const char *name, const char *bytes) {
            QTest::newRow(name) << QByteArray(bytes) << QString::fromUtf8(bytes) << 0;
        };
        const auto invalid = [](const char *name, QByteArray bytes, int escaped) {
            QTest::newRow(name) << bytes << QString() << escaped;
        };
        valid("empty", "");
        valid("ASCII", "--output=list.txt");
        valid("Japanese", "パスワード.txt");
        valid("beyond the basic plane", "\xF0\x9F\x94\x91 key");
        invalid("a Latin-1 byte", "bad\xFF.txt", 1);
        invalid("Shift_JIS", "\x83\x70\x83\x58.txt", 2); // two trail bytes are ASCII
        invalid("a lone continuation byte", "a\x80z", 1);
        invalid("overlong", "\xC0\xAF", 2);
        invalid("an encoded surrogate", "\xED\xA0\x80", 3);
        invalid("past U+10FFFF", "\xF4\x90\x80\x80", 4);
        invalid("cut short at the end", "ok\xE3\x83", 2);
        invalid("a character, then a stray byte", "\xF0\x9F\x94\x91\xFF", 1);
        // Text that looks like an escape is escaped itself once encoded.
        invalid("U+DCFF's own bytes", "\xED\xB3\xBF", 3);
    }
    void throughTextAndBack() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, escaped);
        const QString read = ArgumentText(bytes);
        QCOMPARE(ArgumentBytes(read), bytes);
        if (escaped == 0) {
            QCOMPARE(read, text);
            return;
        }
        const auto isEscape = [](QChar c) {
            return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
        };
        QCOMPARE(std::count_if(read.begin(), read.end(), isEscape), qsizetype(escaped));
    }

    // A part of an argument, as a parser cuts it out ("-o" and the rest),
    // gives back the bytes of that part.
    void partsOfAnArgument() {
        const QString read = ArgumentText("-obad\xFE.txt");
        QCOMPARE(ArgumentBytes(QStringView(read).sliced(2)), QByteArray("bad\xFE.txt"));
        const QString pair = ArgumentText("\xF0\x9F\x94\x91=\xFF");
        QCOMPARE(ArgumentBytes(QStringView(pair).sliced(pair.indexOf(u'=') + 1)),
                 QByteArray("\xFF"));
    }
};

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "test_ProgramArguments.moc"
