/*
 * Drives a number field limited to 8..128 and three characters through its public calls, simulated
 * keys, mouse clicks, input method events and focus changes, and compares the resulting text,
 * value and accessibility events. Each test row starts with init(), which builds a fresh window
 * holding a plain line edit and the field, and ends with cleanup(), which destroys them. The
 * functions ending in _data supply the rows that the test of the same name fetches. Moving the
 * focus to the line edit and back is what triggers the field's behaviour on leaving and entering,
 * so tests wait for the focus to arrive before they compare.
 */
#include "toolkit/Accessibility.h"
#include "toolkit/SpinEdit.h"

#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QToolButton>

using toolkit::TSpinEdit;

// A field between two other focusable fields, so that focus can leave it.
class TestSpinEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Both fields are children of window_, which deletes them, so these pointers hold only between
    // init() and cleanup().
    TSpinEdit *spin_ = nullptr;
    QLineEdit *other_ = nullptr;

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        // Created before the field because Qt's tab order follows creation order:
        // keyboardEntrySelectsAll() relies on one Tab leading from here to the field.
        other_ = new QLineEdit(window_.get());
        spin_ = new TSpinEdit(8, 128, 3, window_.get());
        spin_->setGeometry(0, 30, 100, 22);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Only a widget in the active window has the focus, so the window is shown and activated
        // before the field asks for it.
        window_->activateWindow();
        spin_->setFocus();
    }
    void cleanup() { window_.reset(); }

    // Text that is no integer reads as the minimum, 8, while an integer reads as it stands even
    // out of range: "999" gives 999, not 128. A leading "$" marks hexadecimal, so "$10" is 16.
    void readingTakesTheMinimumForNonIntegers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 8;
        QTest::newRow("lone minus") << "-" << 8;
        QTest::newRow("lone plus") << "+" << 8;
        QTest::newRow("decimal") << "1.5" << 8;
        QTest::newRow("trailing letter") << "12a" << 8;
        QTest::newRow("unclamped high") << "999" << 999;
        QTest::newRow("unclamped low") << "3" << 3;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("hexadecimal") << "$10" << 16;
    }
    void readingTakesTheMinimumForNonIntegers() {
        QFETCH(QString, text);
        QFETCH(int, value);
        spin_->setText(text);
        QCOMPARE(spin_->Value(), value);
        // Reading must not rewrite the text: "1.5" reads as 8 but stays "1.5" in the field.
        QCOMPARE(spin_->text(), text);
    }

    void settingClamps_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("below") << 3 << "8";
        QTest::newRow("inside") << 20 << "20";
        QTest::newRow("above") << 500 << "128";
        // The far end of int's range, where clamping by subtraction would overflow.
        QTest::newRow("lowest int") << INT_MIN << "8";
    }
    void settingClamps() {
        QFETCH(int, value);
        QFETCH(QString, text);
        spin_->SetValue(value);
        QCOMPARE(spin_->text(), text);
    }

    // Leaving rewrites only text that is an integer outside 8..128. "-" reads as 8 through
    // Value(), yet it is left in the field rather than replaced by "8".
    void leavingClampsOnlyIntegersOutOfRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("too high") << "999"
                                  << "128";
        QTest::newRow("too low") << "3"
                                 << "8";
        QTest::newRow("inside") << "20"
                                << "20";
        QTest::newRow("lone minus stays") << "-"
                                          << "-";
        QTest::newRow("empty stays") << ""
                                     << "";
        QTest::newRow("decimal stays") << "1.5"
                                       << "1.5";
    }
    void leavingClampsOnlyIntegersOutOfRange() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        spin_->setText(typed);
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        QCOMPARE(spin_->text(), after);
    }

    // The filter looks at single characters, not at whether the text forms a number: "-+9" gets in
    // although it is no integer. The length limit refuses the fourth character, and Backspace
    // still works on a full field.
    void typingIsLimited() {
        spin_->clear();
        QTest::keyClicks(spin_, "1a2b");
        QCOMPARE(spin_->text(), QStringLiteral("12"));
        QTest::keyClicks(spin_, "x");
        QCOMPARE(spin_->text(), QStringLiteral("12"));
        spin_->clear();
        QTest::keyClicks(spin_, "-+9");
        QCOMPARE(spin_->text(), QStringLiteral("-+9"));
        QTest::keyClicks(spin_, "9");
        QCOMPARE(spin_->text(), QStringLiteral("-+9")); // three characters at most
        QTest::keyClick(spin_, Qt::Key_Backspace);
        QCOMPARE(spin_->text(), QStringLiteral("-+"));
    }

    // Keys reach the field as typed: it tells Qt, which asks the focused
    // object as the system's input method does, that it takes no input
    // method, while the plain edit beside it takes one.
    void takesNoInputMethod() {
        // A query the object leaves unanswered holds an invalid value, which reads as false; the
        // line edit's true further down shows that the query itself works.
        const auto takesInputMethod = [](QObject *object) {
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QCoreApplication::sendEvent(object, &query);
            return query.value(Qt::ImEnabled).toBool();
        };
        QTRY_VERIFY(spin_->hasFocus());
        QCOMPARE(QGuiApplication::focusObject(), spin_);
        QVERIFY(!takesInputMethod(spin_));
        QVERIFY(!QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool());
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        QVERIFY(takesInputMethod(other_));
        QVERIFY(QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool());
    }

    // Text an input method sends all the same is held to the typing rule.
    // Qt's edit removes the selected text as a composition begins; when the
    // composition ends with no text the field takes, the text and its
    // selection are back as they were.
    void compositionsTakeOnlyWhatTypingTakes_data() {
        // The field holds "50", wholly selected, before each row. A refused or empty commit must
        // bring back both text and selection, while an accepted "12" replaces the text and leaves
        // nothing selected.
        QTest::addColumn<QStringList>("preedits");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::newRow("full-width digits refused")
            << QStringList{QStringLiteral("１"), QStringLiteral("１２")} << QStringLiteral("１２")
            << QStringLiteral("50") << QStringLiteral("50");
        QTest::newRow("kana refused")
            << QStringList{QStringLiteral("k"), QStringLiteral("か")} << QStringLiteral("か")
            << QStringLiteral("50") << QStringLiteral("50");
        QTest::newRow("given up") << QStringList{QStringLiteral("１")} << QString()
                                  << QStringLiteral("50") << QStringLiteral("50");
        QTest::newRow("refused without composing") << QStringList{} << QStringLiteral("１")
                                                   << QStringLiteral("50") << QStringLiteral("50");
        QTest::newRow("ASCII digits taken")
            << QStringList{QStringLiteral("1"), QStringLiteral("12")} << QStringLiteral("12")
            << QStringLiteral("12") << QString();
    }
    void compositionsTakeOnlyWhatTypingTakes() {
        QFETCH(QStringList, preedits);
        QFETCH(QString, commit);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        spin_->setText(QStringLiteral("50"));
        spin_->selectAll();
        // With no preedits this loop is skipped, and the commit arrives while "50" is still in
        // place and selected.
        for (const QString &preedit : preedits) {
            QInputMethodEvent composing(preedit, {});
            QApplication::sendEvent(spin_, &composing);
            QCOMPARE(spin_->text(), QString()); // the selection gave way to it
        }
        // An event with an empty preedit ends the composition; its commit string is the text
        // offered to the field.
        QInputMethodEvent end;
        end.setCommitString(commit);
        QApplication::sendEvent(spin_, &end);
        QCOMPARE(spin_->text(), text);
        QCOMPARE(spin_->selectedText(), selected);
        QCOMPARE(spin_->Value(), text.toInt());
    }

    // Pasting skips the filter that typing goes through: "ab12" keeps its letters and is only cut
    // to three characters. "ab1" is no integer, so the value reads as 8.
    void pastingInsertsAnyTextWithinTheLimit() {
        spin_->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("ab12"));
        QTest::keyClick(spin_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spin_->text(), QStringLiteral("ab1"));
        QCOMPARE(spin_->Value(), 8);
    }

    // Pasted line breaks are dropped before the text is cut to the limit.
    void pastedLineBreaksAreDropped_data() {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::newRow("room for all") << 5 << QStringLiteral("1234");
        QTest::newRow("cut to the limit") << 3 << QStringLiteral("123");
    }
    // The order shows in the results: cutting "12\r\n3\n4" to three characters first would leave
    // only "12" once the breaks were gone, instead of "123".
    void pastedLineBreaksAreDropped() {
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        // Replaces the limit of three given to the constructor, so that one row has room for all
        // four digits.
        spin_->setMaxLength(maxLength);
        spin_->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("12\r\n3\n4"));
        QTest::keyClick(spin_, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spin_->text(), expected);
        QCOMPARE(spin_->Value(), expected.toInt());
    }

    // A step starts from the value as read and is then clamped: 999 goes up to 1000 and comes out
    // as 128, and an empty field reads as 8 and goes up to 9.
    void arrowsStepTheValueRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("up") << "20" << int(Qt::Key_Up) << "21";
        QTest::newRow("down") << "20" << int(Qt::Key_Down) << "19";
        QTest::newRow("up at the maximum") << "128" << int(Qt::Key_Up) << "128";
        QTest::newRow("up on a typed 999") << "999" << int(Qt::Key_Up) << "128";
        QTest::newRow("down at the minimum") << "8" << int(Qt::Key_Down) << "8";
        QTest::newRow("up on an empty field") << "" << int(Qt::Key_Up) << "9";
    }
    void arrowsStepTheValueRead() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(QString, after);
        spin_->setText(text);
        QTest::keyClick(spin_, Qt::Key(key));
        QCOMPARE(spin_->text(), after);
        // The arrow buttons do the same, and leave the focus where it is.
        spin_->setText(text);
        QToolButton *button = key == Qt::Key_Up ? spin_->UpButton() : spin_->DownButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(spin_->text(), after);
        QVERIFY(spin_->hasFocus());
    }

    // Screen readers hear each new value: stepped by an arrow key or
    // button, typed, and clamped when the focus leaves; the same value
    // twice is said once.
    void valueChangesAreAnnounced() {
        // Static, so that the lambda can reach it without a capture.
        static QList<int> heard;
        heard.clear();
        toolkit::SetAccessibleEventHookForTesting([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::ValueChanged)
                heard.append(static_cast<QAccessibleValueChangeEvent *>(event)->value().toInt());
        });
        spin_->setText(QStringLiteral("10"));
        QTest::keyClick(spin_, Qt::Key_Up);
        QTest::mouseClick(spin_->DownButton(), Qt::LeftButton);
        spin_->selectAll();
        QTest::keyClicks(spin_, QStringLiteral("200"));
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        spin_->SetValue(128);
        // Taken out before the comparison, because a failing QCOMPARE returns from the function at
        // once.
        toolkit::SetAccessibleEventHookForTesting(nullptr);
        // In order: 10 set, 11 by the key, 10 by the button, then 2, 20 and 200 as the digits
        // replace the selected text, and 128 as leaving clamps. SetValue(128) changes nothing and
        // adds no entry.
        QCOMPARE(heard, (QList<int>{10, 11, 10, 2, 20, 200, 128}));
    }

    // The whole value that entering by keyboard selects is not told to
    // screen readers (they read the value as the field takes the focus, and
    // would read it again as selected, then as unselected on leaving); a
    // selection the user makes is.
    void entrySelectionIsNotTold() {
        spin_->setText(QStringLiteral("42"));
        // init() gave the field the focus, so it has to lose it before it can be entered again.
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(spin_)->textInterface();
        QVERIFY(text);
        // The Tab reason makes this an entry by keyboard, which selects the whole text.
        spin_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(spin_->hasFocus());
        QCOMPARE(spin_->selectedText(), QStringLiteral("42"));
        // The selection exists in the field, as the line before shows, but the accessible
        // interface reports none.
        QCOMPARE(text->selectionCount(), 0);
        // The cursor stands at the end after entry, so Shift+Left shrinks the selection from "42"
        // to "4".
        QTest::keyClick(spin_, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(spin_->selectedText(), QStringLiteral("4"));
        QCOMPARE(text->selectionCount(), 1);
        // Selected whole again by the user: told as well.
        QTest::keyClick(spin_, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(spin_->selectedText(), QStringLiteral("42"));
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        // The end offset is exclusive: 0 to 2 covers both characters of "42".
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 2));
    }

    void keyboardEntrySelectsAll() {
        spin_->setText(QStringLiteral("42"));
        other_->setFocus();
        QTRY_VERIFY(other_->hasFocus());
        // A real Tab key press, so the window's tab order is exercised too, not just the focus
        // reason.
        QTest::keyClick(other_, Qt::Key_Tab);
        QTRY_VERIFY(spin_->hasFocus());
        QCOMPARE(spin_->selectedText(), QStringLiteral("42"));
    }

    void enterIsLeftToTheWindow() {
        // Built by hand so that its accepted flag can be read afterwards. An ignored key event
        // goes on to the parent, and the plain QWidget window ignores it as well, so the flag
        // stays clear only if the field did not take the key.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(spin_, &enter);
        QVERIFY(!enter.isAccepted());
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_SpinEdit.moc"
