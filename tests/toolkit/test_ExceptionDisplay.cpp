/*
 * Checks the way from a thrown exception to the message box a user sees. ExceptionDisplayText
 * picks and finishes the message, RunGuarded catches what a handler throws and shows that text
 * through the boxes it is given, and ApplicationTitleFor makes the caption from the program's
 * path. The guard runs against recorded boxes, while the last test opens the system's box and
 * reads it through SeeSystemBox.
 */
#include "runtime/Exception.h"
#include "support/RecordingMessageBoxes.h"
#include "toolkit/Application.h"
#include "toolkit/ExceptionDisplay.h"
#include "toolkit/SystemBoxProbe.h"

#include <QtTest>

using namespace toolkit;
using runtime::Exception;

Q_DECLARE_METATYPE(toolkit::TMessageIcon)

class TestExceptionDisplay : public QObject {
    Q_OBJECT

private slots:
    // A full stop is added when the last character's code is above that of the full stop, U+002E:
    // "a/" ends in U+002F and becomes "a/.", while "a -" ends in U+002D and stays as it is.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "cannot write"
                                << "cannot write.";
        QTest::newRow("Japanese") << "/x/sortena.ini に書き込めません"
                                  << "/x/sortena.ini に書き込めません.";
        // The ideographic full stop is U+3002, above U+002E, so it gets a full stop after it too.
        QTest::newRow("ideographic full stop") << "終わり。"
                                               << "終わり。.";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("exclamation mark, below the full stop") << "stop!"
                                                               << "stop!";
        QTest::newRow("hyphen, below the full stop") << "a -"
                                                     << "a -";
        QTest::newRow("slash, above the full stop") << "a/"
                                                    << "a/.";
        // There is no last character to compare, so nothing is added.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ExceptionDisplayText(Exception(message)), shown);
    }

    void innermostNonEmptyMessageOfAChain() {
        try {
            try {
                try {
                    throw Exception(QStringLiteral("inner"));
                } catch (...) {
                    // throw_with_nested keeps the exception being handled, so it has to be called
                    // inside the catch block. From the outside in, the messages are "outer", empty
                    // and "inner".
                    std::throw_with_nested(Exception(QString()));
                }
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer"));
            }
        } catch (const std::exception &e) {
            QCOMPARE(ExceptionDisplayText(e), QStringLiteral("inner."));
        }
        // Here the innermost message is empty, so the next one outwards is shown.
        try {
            try {
                throw Exception(QString());
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer"));
            }
        } catch (const std::exception &e) {
            QCOMPARE(ExceptionDisplayText(e), QStringLiteral("outer."));
        }
    }

    // The rest of the handler is skipped, the error shown, and the caller
    // goes on.
    void guardShowsAndSkipsTheRest() {
        TRecordingMessageBoxes boxes;
        bool rest = false;
        QVERIFY(!RunGuarded(boxes, nullptr, [&] {
            throw Exception(QStringLiteral("broken"));
            rest = true;
        }));
        QVERIFY(!rest);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, QStringLiteral("broken."));
        QCOMPARE(boxes.shown[0].icon, TMessageIcon::Error);
        // A handler that ends normally gives true and shows nothing, so the count stays at the one
        // box from before.
        QVERIFY(RunGuarded(boxes, nullptr, [&] { rest = true; }));
        QVERIFY(rest);
        QCOMPARE(boxes.shown.size(), 1);
    }

    // The title is the file name up to its first dot, with the first character kept and the rest
    // in lower case: myGen.portable.exe gives mygen, not Mygen.
    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case") << "/opt/MYGEN.EXE"
                                    << "Mygen";
        QTest::newRow("first dot") << "/opt/myGen.portable.exe"
                                   << "mygen";
        QTest::newRow("no dot") << "/home/u/Sortena"
                                << "Sortena";
        QTest::newRow("dot in a folder") << "/opt/v1.0/sortena"
                                         << "sortena";
        // With the file name the path comes to 309 characters, and the title must still be found
        // at its end.
        const QString longFolder = QStringLiteral("/") + QString(300, QLatin1Char('d'));
        QTest::newRow("long path") << longFolder + "/SorTena"
                                   << "Sortena";
    }
    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFor(path), title);
    }

    // The real box, the system's: the application title as caption, the
    // text, the icon, one OK, modal to the window that shows it.
    void realMessageBox_data() {
        QTest::addColumn<TMessageIcon>("icon");
        QTest::newRow("information") << TMessageIcon::Information;
        QTest::newRow("warning") << TMessageIcon::Warning;
        QTest::newRow("error") << TMessageIcon::Error;
    }
    void realMessageBox() {
        QFETCH(TMessageIcon, icon);
        QWidget owner;
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QString text = QStringLiteral("出力結果をC:\\x\\list.txtに保存しました。");
        const std::optional<TSeenBox> seen =
            SeeSystemBox(&owner, [&] { DefaultMessageBoxes().Show(&owner, text, icon); });
        // An empty result means that no box opened; the check leaves the test before seen is
        // dereferenced.
        QVERIFY(seen);
        QCOMPARE(seen->caption, ApplicationTitleFor(QCoreApplication::applicationFilePath()));
        // Show passes the text on unchanged: the full stop rule would have added one after the
        // final 。.
        QCOMPARE(seen->text, text);
        QCOMPARE(seen->icon, std::optional<TMessageIcon>(icon));
        QCOMPARE(seen->buttons, 1);
        QVERIFY(seen->blocksOwner);
    }
};

QTEST_MAIN(TestExceptionDisplay)
#include "test_ExceptionDisplay.moc"
