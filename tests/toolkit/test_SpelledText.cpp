/*
 * Checks how a text is spelled out for speech, one character at a time, in Japanese or English.
 * The table of rows pins exact wording, a loop over the symbols pins that their names differ, and
 * the last test follows the same spelling through the accessible interface of an edit. The tests
 * share no state, so their order does not matter.
 */
#include "toolkit/LabeledEdit.h"
#include "toolkit/SpelledText.h"

#include <QtTest>

#include <QAccessible>

using toolkit::SpelledText;

class TestSpelledText : public QObject {
    Q_OBJECT

private slots:
    void spelled_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("spelled");
        QTest::newRow("cases and digits, Japanese")
            << QStringLiteral("aB7") << QStringLiteral("ja_JP")
            << QStringLiteral("小文字 a、大文字 B、7");
        // Japanese marks both cases, English only the capital, so "a" stands bare here while "B"
        // gains a word.
        QTest::newRow("cases and digits, English")
            << QStringLiteral("aB7") << QStringLiteral("en_US")
            << QStringLiteral("a, capital B, 7");
        QTest::newRow("other languages read English")
            << QStringLiteral("Z") << QStringLiteral("de_DE") << QStringLiteral("capital Z");
        QTest::newRow("a run of digits stays apart")
            << QStringLiteral("2026") << QStringLiteral("en_US") << QStringLiteral("2, 0, 2, 6");
        QTest::newRow("look-alike symbols, Japanese")
            << QStringLiteral("\"';:|`") << QStringLiteral("ja_JP")
            << QStringLiteral(
                   "二重引用符、アポストロフィ、セミコロン、コロン、縦線、バッククォート");
        QTest::newRow("brackets and the backslash, English")
            << QStringLiteral("({[\\]})") << QStringLiteral("en_US")
            << QStringLiteral("left parenthesis, left brace, left bracket, backslash, right "
                              "bracket, right brace, right parenthesis");
        // A character with no name is passed through as it stands instead of being dropped.
        QTest::newRow("a character without a name")
            << QStringLiteral("é") << QStringLiteral("en_US") << QStringLiteral("é");
        // QString compares null and empty as equal, so either result passes.
        QTest::newRow("nothing") << QString() << QStringLiteral("ja_JP") << QString();
    }
    void spelled() {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, spelled);
        QCOMPARE(SpelledText(text, QLocale(language)), spelled);
    }

    // Every printable ASCII character that can be in a password has a name
    // of its own in both languages: none is read as itself or as another.
    void everySymbolHasItsOwnName() {
        const QString symbols = QStringLiteral(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
        for (const QString &language : {QStringLiteral("ja_JP"), QStringLiteral("en_US")}) {
            QSet<QString> names;
            for (const QChar ch : symbols) {
                const QString name = SpelledText(QString(ch), QLocale(language));
                QVERIFY2(name != QString(ch), qPrintable(name));
                names.insert(name);
            }
            // The set merges equal names: two of the 33 symbols sharing one would leave 32 here.
            QCOMPARE(names.size(), symbols.size());
        }
    }

    // A spelled edit's description is its text spelled; the text a screen
    // reader reads is the text itself.
    void spelledEditDescribesItsText() {
        QWidget window;
        toolkit::TLabeledEdit plain(QStringLiteral("plain"), QSize(50, 13), &window);
        toolkit::TLabeledEdit spelled(QStringLiteral("spelled"), QSize(50, 13), &window);
        // Switched on before the text is set, so the description has to follow a later change.
        spelled.SetSpelled(true);
        plain.setText(QStringLiteral("x1"));
        spelled.setText(QStringLiteral("x1"));
        QAccessibleInterface *plainFace = QAccessible::queryAccessibleInterface(&plain);
        QAccessibleInterface *spelledFace = QAccessible::queryAccessibleInterface(&spelled);
        QVERIFY(plainFace && spelledFace);
        QCOMPARE(plainFace->text(QAccessible::Description), QString());
        // The edit is given no language, so the expected spelling is built with the default locale
        // and holds whatever the machine is set to.
        QCOMPARE(spelledFace->text(QAccessible::Description), SpelledText(u"x1", QLocale()));
        QCOMPARE(spelledFace->text(QAccessible::Value), QStringLiteral("x1"));
        QCOMPARE(spelledFace->textInterface()->text(0, -1), QStringLiteral("x1"));
    }
};

QTEST_MAIN(TestSpelledText)
#include "test_SpelledText.moc"
