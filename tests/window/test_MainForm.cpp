#include "support/AsciiFields.h"
#include "support/ClipboardMark.h"
#include "support/FileAccess.h"
#include "support/Files.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScriptedRandom.h"
#include "toolkit/Accessibility.h"
#include "toolkit/CheckListBox.h"
#include "toolkit/Controls.h"
#include "toolkit/EditMenu.h"
#include "toolkit/LabeledEdit.h"
#include "toolkit/ListBox.h"
#include "toolkit/SpinEdit.h"
#include "toolkit/WindowFrame.h"
#include "window/MainForm.h"

#include <QtTest>

#include <QAccessible>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

using toolkit::TMessageIcon;

namespace {

// A whole line of settings, as it stands in the file.
QByteArray Line(const QByteArray &line) {
    // Both line breaks belong to the pattern, so "PasswordLengthFixed=128" is not found inside
    // "PasswordLengthFixed=1280". The first line of a file is not found either, as no break stands
    // before it; the keys looked for here stand below [Setting].
    return Lines("\n" + line + "\n");
}

// Copies the entries out of the window's model, so a list taken before a second run can still be
// compared after that run has replaced the model's contents.
QStringList Entries(const TMain &main) {
    QStringList entries;
    for (qsizetype i = 0; i < main.Passwords().List().Count(); ++i)
        entries << main.Passwords().List().At(i);
    return entries;
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Handed to the window by address, so it has to outlive main_; being declared before it, it is
    // also destroyed after it.
    TRecordingMessageBoxes boxes_;
    // Owned here and not by the test, so that cleanup() can destroy the window even when a check
    // has left the test early.
    std::unique_ptr<TMain> main_;
    // The save dialog: what it was set up with, and the name it accepts
    // (none: the user cancels).
    QList<toolkit::TSaveDialog *> dialogs_;
    QString acceptedName_;
    // Result of the checks made on the latest dialog. They run inside a callback returning bool,
    // where QVERIFY cannot be used because it leaves with a bare return, so the result is kept
    // here for the test to verify.
    bool dialogConfigOk_ = false;

    // No file stands here after init(); a test writes one, or the window does when it closes.
    QString Path() const { return dir_->filePath(QStringLiteral("sortena.ini")); }

    // Opens the window on the settings file as it is, with `random` as the
    // source of draws (the real generator when none is given).
    TMain &Open(runtime::TRandomSource *random = nullptr) {
        TMainOptions options;
        options.settingsPath = QDir::toNativeSeparators(Path()); // as the system gives it
        options.random = random;
        options.messageBoxes = &boxes_;
        options.saveDialogRunner = [this](toolkit::TSaveDialog &dialog) {
            dialogs_.append(&dialog);
            dialogConfigOk_ = dialog.Title == QStringLiteral("出力結果の保存") &&
                              dialog.Filter == QStringLiteral("テキストファイル（*.txt）|*.txt") &&
                              dialog.DefaultExt == QStringLiteral("txt") &&
                              dialog.OverwritePrompt && dialog.HideReadOnly &&
                              dialog.EnableSizing && dialog.FileName.isEmpty() &&
                              dialog.Owner() == main_.get() && dialog.parent() == main_.get();
            if (acceptedName_.isEmpty())
                return false;
            dialog.FileName = acceptedName_;
            return true;
        };
        main_ = std::make_unique<TMain>(options);
        main_->show();
        main_->activateWindow();
        // Active too, not only shown: the cases that check the focus need
        // the window's activation, which the platform may bring later.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(main_.get());
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(main_.get());
        return *main_;
    }

    // Sets the whole choice, not an addition to it: classes missing from `items` are unticked, so
    // Tick(m, {}) clears all four. The indexes are one below the numbers in the settings file,
    // where index 1 is Char2.
    void Tick(TMain &m, std::initializer_list<int> items) {
        for (int i = 0; i < 4; ++i)
            m.UseChar->SetChecked(i, std::find(items.begin(), items.end(), i) != items.end());
    }

    // Generates with Enter from the list.
    void Generate(TMain &m) {
        // Moves the focus to the list first, so a field that had it is left before the run, with
        // the clamping that brings. Tests about text still being typed send Enter to the field
        // themselves. After a refusal the window puts the focus on the control to correct.
        m.PassList->setFocus();
        QTest::keyClick(m.PassList, Qt::Key_Return);
    }

    // visualRect() answers in the coordinates of the viewport, so the click is sent there and not
    // to the list itself. Nothing is scrolled: the row has to be in view, as the first few rows of
    // a new list are.
    void ClickRow(TMain &m, int row) {
        const QRect rect = m.PassList->visualRect(m.Passwords().index(row));
        QTest::mouseClick(m.PassList->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    // Assigning a new folder deletes the previous one with its contents. No window uses that one
    // any more, because cleanup() has destroyed it. The empty acceptedName_ makes cancelling the
    // default answer to a save dialog.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        boxes_.shown.clear();
        boxes_.onShow = nullptr;
        dialogs_.clear();
        acceptedName_.clear();
        dialogConfigOk_ = false;
    }
    // Hides the window instead of closing it: a close would store the settings and could be
    // refused with a box. main_ is null when a test was skipped before it opened a window, as
    // pipeAtTheSettingsPath can be.
    void cleanup() {
        if (main_) {
            main_->hide();
            main_.reset();
        }
    }

    // With no settings file the window shows its defaults: no class ticked, fixed length 8, range
    // 8 to 128, count 50. Nothing is there to copy or save yet, so both buttons start disabled.
    void firstStart() {
        TMain &m = Open();
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m.UseChar->Checked(i));
        QCOMPARE(m.ExclusionChar->text(), QString());
        QVERIFY(m.PassLength1->isChecked());
        QVERIFY(!m.PassLength2->isChecked());
        QVERIFY(m.Length1->isEnabled());
        QCOMPARE(m.Length1->text(), QStringLiteral("8"));
        QVERIFY(!m.Length2Start->isEnabled());
        QVERIFY(!m.Length2End->isEnabled());
        QCOMPARE(m.Length2Start->text(), QStringLiteral("8"));
        QCOMPARE(m.Length2End->text(), QStringLiteral("128"));
        QCOMPARE(m.OutputCount->text(), QStringLiteral("50"));
        QCOMPARE(m.Passwords().rowCount(), 0);
        QCOMPARE(m.SelectPass->text(), QString());
        QVERIFY(m.SelectPass->isReadOnly());
        QVERIFY(!m.Copy->isEnabled());
        QVERIFY(!m.ListSave->isEnabled());
        // Focus arrives through events of the window system, some time after the window is shown,
        // so it is waited for and not read once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));
        // Opening alone must not create the file; it is written at the close.
        QVERIFY(!QFile::exists(Path()));
        QCOMPARE(m.windowTitle(), QStringLiteral("ソルテナ"));
        QCOMPARE(m.size(), QSize(500, 447));
        QVERIFY(!(m.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(boxes_.shown.isEmpty());
    }

    void layoutAndNames() {
        TMain &m = Open();
        // Geometry is relative to the parent, here GroupBox2, as the next check confirms. The
        // positions of OutputCount and CloseB below are in the window's own coordinates.
        QCOMPARE(m.PassList->geometry(), QRect(10, 19, 215, 243));
        QCOMPARE(m.PassList->parentWidget(), static_cast<QWidget *>(m.GroupBox2));
        QCOMPARE(m.OutputCount->geometry(), QRect(259, 368, 235, 22));
        QCOMPARE(m.CloseB->geometry(), QRect(365, 406, 129, 33));
        // QRect::bottom() is the last pixel row inside the label, so + 1 gives the first row below
        // it and + 3 the gap. A label at y 10 and 12 high has its bottom at 21, which puts the
        // field at 25.
        QCOMPARE(m.SelectPass->EditLabel()->geometry().bottom() + 1 + 3, m.SelectPass->y());
        QVERIFY(m.PassCreate->isDefault());
        // Without a focus policy these buttons leave the focus where the user was working;
        // copyPutsTheSelectedPassword and similarCharactersAppendEachTime depend on that.
        QCOMPARE(m.Copy->focusPolicy(), Qt::NoFocus);
        QCOMPARE(m.Pattern1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(m.PassCreate->accessibleName(), QStringLiteral("パスワードの生成"));
        QCOMPARE(m.Version->accessibleName(), QStringLiteral("バージョン情報"));
        QCOMPARE(m.ExclusionChar->accessibleName(), QStringLiteral("パスワードに含めない文字:"));
        QCOMPARE(m.PassList->accessibleName(), QStringLiteral("生成されたパスワードの一覧"));
        QCOMPARE(m.OutputCount->accessibleName(), QStringLiteral("出力件数"));
        QVERIFY(m.windowIcon().availableSizes().contains(QSize(32, 32)));
    }

    // Tab visits the controls in their order; of the radio buttons only the
    // selected one.
    void tabOrder() {
        TMain &m = Open();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));
        // A full round of ten stops, ending at the list where it began. With the fixed length
        // selected, the two range fields are disabled and Tab passes over them, as it does over
        // the buttons that take no focus.
        const QList<QWidget *> expected{m.SelectPass, m.UseChar,     m.ExclusionChar, m.PassLength1,
                                        m.Length1,    m.OutputCount, m.Version,       m.PassCreate,
                                        m.CloseB,     m.PassList};
        for (QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Selecting the range swaps the stops: Length1 is disabled and drops out, while
        // Length2Start and Length2End come in between the radio button and OutputCount.
        QTest::mouseClick(m.PassLength2, Qt::LeftButton);
        QVERIFY(m.PassLength2->isChecked());
        m.ExclusionChar->setFocus();
        const QList<QWidget *> rangeOrder{m.PassLength2, m.Length2Start, m.Length2End,
                                          m.OutputCount};
        for (QWidget *next : rangeOrder) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void loadsStoredSettings_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QStringList>("fields"); // Length1, Start, End, OutputCount
        QTest::newRow("range kind")
            << QByteArray("[Setting]\nChar2=1\nExclusionChar=xyz\nLengthKind=1\n") << true
            << QStringList{"8", "8", "128", "50"};
        // Values below a field's range are raised to its lower end: 3 and -5 become 8, the count 0
        // becomes 1. PasswordLengthEnd is missing from the file and keeps its default of 128.
        QTest::newRow("clamped low")
            << QByteArray("[Setting]\nPasswordLengthFixed=3\nPasswordLengthStart=-5\nOutput=0\n")
            << false << QStringList{"8", "8", "128", "1"};
        // Values above the range are lowered to its upper end: 500 and 999 become 128, 60000
        // becomes 50000. The start of the range is not stored here and stays at 8.
        QTest::newRow("clamped high")
            << QByteArray(
                   "[Setting]\nPasswordLengthFixed=500\nPasswordLengthEnd=999\nOutput=60000\n")
            << false << QStringList{"128", "8", "128", "50000"};
        // LengthKind=1 selects the range; a number that stands for neither kind, such as 7, falls
        // back to the fixed length and shows no box.
        QTest::newRow("unknown length kind") << QByteArray("[Setting]\nLengthKind=7\n") << false
                                             << QStringList{"8", "8", "128", "50"};
    }
    void loadsStoredSettings() {
        QFETCH(QByteArray, content);
        QFETCH(bool, range);
        QFETCH(QStringList, fields);
        // The file has to exist before Open(), as the window reads its settings while it starts.
        WriteAll(Path(), content);
        TMain &m = Open();
        QCOMPARE(m.PassLength2->isChecked(), range);
        QCOMPARE(m.PassLength1->isChecked(), !range);
        QCOMPARE(m.Length1->isEnabled(), !range);
        QCOMPARE(m.Length2Start->isEnabled(), range);
        QCOMPARE(m.Length2End->isEnabled(), range);
        // The extra parentheses keep the commas inside the braces from being taken as further
        // arguments of the macro.
        QCOMPARE((QStringList{m.Length1->text(), m.Length2Start->text(), m.Length2End->text(),
                              m.OutputCount->text()}),
                 fields);
        if (content.contains("Char2=1")) {
            QVERIFY(m.UseChar->Checked(1));
            QCOMPARE(m.ExclusionChar->text(), QStringLiteral("xyz"));
        }
        QVERIFY(boxes_.shown.isEmpty());
        QCOMPARE(ReadAll(Path()), content); // loading writes nothing
    }

    void generateWithoutAClass() {
        // The script is empty and no bound has been asked for at the end, which shows that the
        // refusal comes before the first draw.
        TScriptedRandom noDraws({});
        TMain &m = Open(&noDraws);
        Generate(m);
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].text, QStringLiteral("パスワードに使う文字を選択してください。"));
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Warning);
        // The focus moves from the list, where Generate() put it, to the control the message is
        // about.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.UseChar));
        QVERIFY(noDraws.bounds.isEmpty());
    }

    void generateKeepsTheListWhenRefused() {
        TMain &m = Open();
        Tick(m, {2});
        m.OutputCount->SetValue(4);
        Generate(m);
        const QStringList before = Entries(m);
        QCOMPARE(before.size(), 4);

        // First refusal: no class is ticked. It adds box 0, and the four entries made before have
        // to stay.
        Tick(m, {});
        Generate(m);
        QCOMPARE(Entries(m), before);

        // Second refusal: digits are ticked but all ten are excluded, so no character is left to
        // draw from. This adds box 1, with its own text and the focus on the exclusion field.
        Tick(m, {2});
        m.ExclusionChar->setText(QStringLiteral("0123456789"));
        Generate(m);
        QCOMPARE(boxes_.shown.size(), 2);
        QCOMPARE(boxes_.shown[1].text,
                 QStringLiteral("パスワードに使える文字がありません。"
                                "パスワードに含めない文字を見直してください。"));
        QCOMPARE(boxes_.shown[1].icon, TMessageIcon::Warning);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.ExclusionChar));
        QCOMPARE(Entries(m), before);
    }

    // The scripted example run through the window: fixed length 2,
    // lowercase and digits, "l" excluded.
    void generatesFromTheControls() {
        // The seven draws have to yield "7a" and be used up exactly, as AllUsed() checks below. A
        // change in the number or order of the draws therefore fails here even when the password
        // still looks plausible.
        TScriptedRandom random({2, 7, 1, 0, 11, 0, 0});
        TMain &m = Open(&random);
        Tick(m, {0, 2});
        m.ExclusionChar->setText(QStringLiteral("l"));
        // Set without giving the field the focus, so the 2 is not raised to the minimum of 8:
        // clamping belongs to leaving the field, and this one is not left.
        m.Length1->setText(QStringLiteral("2"));
        m.OutputCount->SetValue(1);
        Generate(m);
        QCOMPARE(Entries(m), QStringList{QStringLiteral("7a")});
        QCOMPARE(m.Passwords().rowCount(), 1);
        QVERIFY(random.AllUsed());
        QVERIFY(m.ListSave->isEnabled());
        QVERIFY(boxes_.shown.isEmpty());
    }

    // A run that fails part-way: the error box, the passwords made so far
    // in the list, ListSave left as it was.
    void failedRunKeepsWhatItMade() {
        // A password of one character from one class takes two draws here: 0, 0 gives "a" and 0, 1
        // gives "b". The third of the five passwords asked for finds the script empty, and that is
        // the failure under test.
        TScriptedRandom random({0, 0, 0, 1}); // two passwords of one character, then no more
        TMain &m = Open(&random);
        Tick(m, {0});
        m.Length1->setText(QStringLiteral("1"));
        m.OutputCount->SetValue(5);
        Generate(m);
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Error);
        QCOMPARE(m.Passwords().rowCount(), 2);
        QCOMPARE(Entries(m), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!m.ListSave->isEnabled());
    }

    void generatingTwice() {
        TMain &m = Open();
        Tick(m, {0, 1, 2, 3});
        m.OutputCount->SetValue(5);
        Generate(m);
        const QStringList first = Entries(m);
        ClickRow(m, 2);
        QCOMPARE(m.SelectPass->text(), first[2]);
        QVERIFY(m.Copy->isEnabled());

        Generate(m);
        const QStringList second = Entries(m);
        QCOMPARE(second.size(), 5);
        // The draws come from the real generator. Five passwords of eight characters from all four
        // classes repeating in the same order is too unlikely to matter.
        QVERIFY(second != first);
        // The second run replaces the list and drops its selection, yet the field keeps the
        // password chosen from the first run. The copy button takes its text from that field, so
        // it stays enabled and copies a password the list no longer has.
        QCOMPARE(m.SelectPass->text(), first[2]);
        QCOMPARE(m.PassList->SelectedRow(), -1);
        QVERIFY(m.Copy->isEnabled());
        m.Copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), first[2]);
    }

    // Enter keeps the focus in the field and its text as typed; a click on
    // the button leaves the field first, which clamps it.
    void enterAgainstAClick() {
        TMain &m = Open();
        Tick(m, {0});
        m.OutputCount->SetValue(2);
        m.Length1->setFocus();
        // Selecting the text first makes the typed digits replace the default "8" instead of being
        // added to it.
        m.Length1->selectAll();
        QTest::keyClicks(m.Length1, "999");
        QTest::keyClick(m.Length1, Qt::Key_Return);
        QCOMPARE(Entries(m).size(), 2);
        // The run uses the text as it stands, 999, although the field's upper limit is 128: Enter
        // does not leave the field.
        QCOMPARE(Entries(m)[0].size(), 999);
        QCOMPARE(m.Length1->text(), QStringLiteral("999"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.Length1));

        // The press moves the focus to the button before the click runs its command, so the field
        // is left, 999 becomes 128, and the run uses the clamped value.
        QTest::mouseClick(m.PassCreate, Qt::LeftButton);
        QCOMPARE(m.Length1->text(), QStringLiteral("128"));
        QCOMPARE(Entries(m)[0].size(), 128);
    }

    // Text that holds no number counts as 1, while a number is taken as it is: 0 and -5 make no
    // passwords.
    void countAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("made");
        QTest::newRow("empty reads as 1") << "" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("lone minus") << "-" << 1;
    }
    void countAsTyped() {
        QFETCH(QString, typed);
        QFETCH(int, made);
        TMain &m = Open();
        Tick(m, {1});
        m.OutputCount->setFocus();
        m.OutputCount->selectAll();
        // Deletes the selected text explicitly. In the empty row nothing is typed afterwards, so
        // without this the default "50" would remain.
        QTest::keyClick(m.OutputCount, Qt::Key_Backspace);
        QTest::keyClicks(m.OutputCount, typed);
        // Key_Enter is the key on the number pad, where Generate() sends Key_Return; both have to
        // start a run.
        QTest::keyClick(m.OutputCount, Qt::Key_Enter);
        QCOMPARE(Entries(m).size(), made);
        QCOMPARE(m.OutputCount->text(), typed);
        // A run that makes no passwords still counts as finished, so the empty list can be saved,
        // as saveAnEmptyList does.
        QVERIFY(m.ListSave->isEnabled());
    }

    void selectionFillsSelectPass() {
        TMain &m = Open();
        Tick(m, {0, 1});
        m.OutputCount->SetValue(30);
        Generate(m);
        const QStringList entries = Entries(m);
        ClickRow(m, 1);
        QCOMPARE(m.SelectPass->text(), entries[1]);
        QTest::keyClick(m.PassList, Qt::Key_Down);
        QCOMPARE(m.SelectPass->text(), entries[2]);
        QTest::keyClick(m.PassList, Qt::Key_End);
        QCOMPARE(m.SelectPass->text(), entries.last());
        QTest::keyClick(m.PassList, Qt::Key_Home);
        QCOMPARE(m.SelectPass->text(), entries.first());
        // Item views join letters typed shortly after one another into one search text. The pause
        // lets an earlier search run out, so the next keys start a new one.
        QTest::qWait(600);
        // Typing the first letters of an entry selects it whatever their case. The comparison also
        // covers just those four characters in lower case, because another entry that begins the
        // same way would be an equally good match.
        QTest::keyClicks(m.PassList, entries[7].left(4).toLower());
        QCOMPARE(m.SelectPass->text().left(4).toLower(), entries[7].left(4).toLower());
    }

    void copyPutsTheSelectedPassword() {
        TMain &m = Open();
        Tick(m, {3});
        m.OutputCount->SetValue(3);
        Generate(m);
        ClickRow(m, 0);
        // Other text goes on the clipboard first, so a copy that does nothing cannot pass on what
        // an earlier test left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QTest::mouseClick(m.Copy, Qt::LeftButton);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), Entries(m)[0]);
        QVERIFY(ClipboardCarriesSecretMark());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));
    }

    // Every way to put a password on the clipboard marks it as a secret for
    // clipboard managers; Ctrl+C in the list copies its selected password
    // through the copy button's command.
    void everyCopyIsMarkedSecret_data() {
        // `way` picks the branch in the test below; the button and the list need no focus set by
        // hand, while the two ways through the field first select its text.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("copies");
        QTest::newRow("the copy button") << QStringLiteral("button") << true;
        QTest::newRow("Ctrl+C in the selected password") << QStringLiteral("ctrl+c") << true;
        QTest::newRow("Copy in its menu") << QStringLiteral("menu") << true;
        QTest::newRow("Ctrl+C in the list") << QStringLiteral("list") << true;
    }
    void everyCopyIsMarkedSecret() {
        QFETCH(QString, way);
        QFETCH(bool, copies);
        TMain &m = Open();
        Tick(m, {0, 1});
        m.OutputCount->SetValue(3);
        Generate(m);
        ClickRow(m, 1);
        const QString password = Entries(m)[1];
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        if (way == QLatin1String("button")) {
            QTest::mouseClick(m.Copy, Qt::LeftButton);
        } else if (way == QLatin1String("list")) {
            QTest::keyClick(m.PassList, Qt::Key_C, Qt::ControlModifier);
        } else {
            m.SelectPass->setFocus();
            m.SelectPass->selectAll();
            if (way == QLatin1String("ctrl+c")) {
                QTest::keyClick(m.SelectPass, Qt::Key_C, Qt::ControlModifier);
            } else {
                // A context menu asked for by keyboard, sent straight to the field so that the
                // test does not depend on which mouse or key event opens menus on the platform.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                        m.SelectPass->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(m.SelectPass, &event);
                QMenu *menu = nullptr;
                // The menu may appear after the event has been handled, so it is polled for. The
                // assignment inside the condition looks the popup up again on each try, and the
                // second pair of parentheses marks it as intended.
                QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
                QAction *copy = toolkit::StandardEditAction(menu, "&Copy");
                QVERIFY(copy && copy->isEnabled());
                copy->trigger();
                // An open popup keeps the keyboard and mouse to itself, so it is closed before the
                // test goes on.
                menu->close();
            }
        }
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), copies ? password : QStringLiteral("before"));
        if (copies)
            QVERIFY(ClipboardCarriesSecretMark());
    }

    // The speed buttons' commands by keyboard, the focus left where it was:
    // Ctrl+C copies the selected password where it is shown (the list, the
    // selected-password field) and nowhere else, Ctrl+S saves the list once
    // there is one, Ctrl+L adds the look-alike characters. Each key is the
    // button's key binding for screen readers and is in its tooltip.
    void keysForTheSpeedButtons() {
        TMain &m = Open();
        QCOMPARE(m.Copy->toolTip(), QStringLiteral("クリップボードにコピー (Ctrl+C)"));
        QCOMPARE(m.ListSave->toolTip(), QStringLiteral("出力結果を保存 (Ctrl+S)"));
        QCOMPARE(m.Pattern1->toolTip(), QStringLiteral("似通った文字 (Ctrl+L)"));
        // The first pair is spelled out to fix the element type; the other braces then convert to
        // it.
        for (const auto &[button, key] :
             {std::pair{m.Copy, "Ctrl+C"}, {m.ListSave, "Ctrl+S"}, {m.Pattern1, "Ctrl+L"}}) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            QCOMPARE(accessible->actionInterface()->keyBindingsForAction(
                         QAccessibleActionInterface::pressAction()),
                     QStringList{QString::fromLatin1(key)});
            // The name stays the plain caption: the key is offered as a key binding and must not
            // be read out as part of the name.
            QCOMPARE(accessible->text(QAccessible::Name), button->text());
        }

        // Nothing to save yet: Ctrl+S does nothing.
        m.OutputCount->setFocus();
        // ListSave is disabled until a run has finished, and its key has to respect that;
        // otherwise the callback in Open() would have added a dialog.
        QTest::keyClick(m.OutputCount, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(dialogs_.isEmpty());
        QTest::keyClick(m.OutputCount, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(m.ExclusionChar->text().endsWith(QStringLiteral("liIO01;:\"'")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.OutputCount));

        // Ctrl+L above has put 0 and 1 among the excluded characters, so these passwords are made
        // from the digits 2 to 9. Digits alone still leave enough to generate.
        Tick(m, {2});
        m.OutputCount->SetValue(3);
        Generate(m);
        ClickRow(m, 2);
        const QString password = Entries(m)[2];
        // Ctrl+C in the exclusion field copies its own selection.
        m.ExclusionChar->setFocus();
        // The field's own selection differs from the selected password, so the clipboard shows
        // which of the two commands Ctrl+C reached.
        m.ExclusionChar->selectAll();
        QTest::keyClick(m.ExclusionChar, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), m.ExclusionChar->text());
        m.PassList->setFocus();
        QTest::keyClick(m.PassList, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), password);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));

        // acceptedName_ is empty, so the dialog is cancelled and no file is written. A count of
        // one also confirms that the first Ctrl+S opened nothing.
        QTest::keyClick(m.PassList, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(dialogs_.size(), 1);
        QVERIFY(dialogConfigOk_);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));
    }

    // Only one button shows the default frame: the focused push button while
    // it has the focus, otherwise the generate button.
    void oneDefaultFrame() {
        TMain &m = Open();
        // Returns the buttons now marked as default, in a fixed order, so a comparison with a list
        // of one checks both which button it is and that no second one is marked.
        const auto defaults = [&m] {
            QList<QPushButton *> shown;
            for (QPushButton *b : {m.Version, m.PassCreate, m.CloseB})
                if (b->isDefault())
                    shown << b;
            return shown;
        };
        QCOMPARE(defaults(), QList<QPushButton *>{m.PassCreate});
        m.OutputCount->setFocus();
        QTest::keyClick(m.OutputCount, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.Version));
        QCOMPARE(defaults(), QList<QPushButton *>{m.Version});
        QTest::keyClick(m.Version, Qt::Key_Tab);
        QCOMPARE(defaults(), QList<QPushButton *>{m.PassCreate});
        QTest::keyClick(m.PassCreate, Qt::Key_Tab);
        QCOMPARE(defaults(), QList<QPushButton *>{m.CloseB});
        // An edit field is no push button, so the mark goes back from CloseB to the generate
        // button, which is what makes Enter work from the fields.
        QTest::mouseClick(m.ExclusionChar, Qt::LeftButton);
        QCOMPARE(defaults(), QList<QPushButton *>{m.PassCreate});
        // Enter still presses the generate button from a field.
        Tick(m, {2});
        QTest::keyClick(m.ExclusionChar, Qt::Key_Return);
        QVERIFY(m.ListSave->isEnabled());
    }

    // A click anywhere in a radio button's area selects it, also right of
    // its caption.
    void radioButtonsTakeClicksOnTheirWholeArea() {
        TMain &m = Open();
        QVERIFY(m.PassLength1->isChecked());
        // Three pixels from the right edge lies beyond the caption, where a style's own hit area
        // for a radio button may already have ended.
        QTest::mouseClick(m.PassLength2, Qt::LeftButton, {}, QPoint(m.PassLength2->width() - 3, 8));
        QVERIFY(m.PassLength2->isChecked());
        QVERIFY(m.Length2Start->isEnabled());
        QTest::mouseClick(m.PassLength1, Qt::LeftButton, {}, QPoint(m.PassLength1->width() - 3, 8));
        QVERIFY(m.PassLength1->isChecked());
    }

    // Every label shows its whole text, the accelerator's underline and
    // the lower ends of parentheses included; the layout's positions stay.
    // Run at 96 dpi and, by a second test entry, at 192 dpi.
    void labelsShowTheirWholeText() {
        TMain &m = Open();
        // Found by type, so the captions that belong to the labelled fields are checked together
        // with the free-standing labels.
        const QList<QLabel *> labels = m.findChildren<QLabel *>();
        QVERIFY(labels.size() >= 4);
        for (QLabel *label : labels) {
            const QSize needed = label->sizeHint();
            QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                     qPrintable(QStringLiteral("%1: %2x%3, needs %4x%5")
                                    .arg(label->text())
                                    .arg(label->width())
                                    .arg(label->height())
                                    .arg(needed.width())
                                    .arg(needed.height())));
        }
        QCOMPARE(m.Label1->pos(), QPoint(259, 349));
        // The label may grow to show its text but not reach the field. From y 349 to the field at
        // y 368 it can be 19 high: its last row is then 367.
        QVERIFY(m.Label1->geometry().bottom() < m.OutputCount->y());
    }

    void similarCharactersAppendEachTime() {
        TMain &m = Open();
        // The characters are added at the end without looking at what is there: "ab" and two
        // clicks give the set twice, duplicates included.
        m.ExclusionChar->setText(QStringLiteral("ab"));
        m.OutputCount->setFocus();
        QTest::mouseClick(m.Pattern1, Qt::LeftButton);
        QTest::mouseClick(m.Pattern1, Qt::LeftButton);
        QCOMPARE(m.ExclusionChar->text(), QStringLiteral("abliIO01;:\"'liIO01;:\"'"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.OutputCount));
    }

    // Pasted text keeps to one line, so the settings file can always store
    // it, and is otherwise kept as it is: full-width characters stay
    // full-width (and leave out no ASCII ones).
    void pastedExclusions_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("line breaks dropped") << "ab\ncd\r\ne"
                                             << "abcde";
        QTest::newRow("full-width kept") << "０O"
                                         << "０O";
    }
    void pastedExclusions() {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        TMain &m = Open();
        m.ExclusionChar->setFocus();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(m.ExclusionChar, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m.ExclusionChar->text(), kept);
        QVERIFY(m.close());
        // Back from the file (in the system's code page on Windows).
        QCOMPARE(Open().ExclusionChar->text(), kept);
    }

    // The fields of ASCII text (the characters to leave out, the password
    // shown, the numbers) take no input method: keys reach them as typed,
    // with a Japanese input method left on in hiragana too. Qt asks the
    // focused object, as the system's input method does, whenever the focus
    // moves; an edit of another window takes one again.
    void asciiFieldsTakeNoInputMethod() {
        const auto focusTakesInputMethod = [] {
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
            return query.value(Qt::ImEnabled).toBool() ||
                   QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool();
        };
        TMain &m = Open();
        QLineEdit elsewhere;
        elsewhere.show();
        for (const auto &[name, field] : AsciiFields(m)) {
            FocusAsciiField(m, field);
            QTRY_COMPARE(QGuiApplication::focusObject(), field);
            QVERIFY2(!focusTakesInputMethod(), name);
            elsewhere.activateWindow();
            elsewhere.setFocus();
            QTRY_COMPARE(QGuiApplication::focusObject(), &elsewhere);
            QVERIFY(focusTakesInputMethod());
        }
    }

    void lengthKindSwitches() {
        TMain &m = Open();
        QTest::mouseClick(m.PassLength2, Qt::LeftButton);
        QVERIFY(!m.Length1->isEnabled());
        QVERIFY(m.Length2Start->isEnabled() && m.Length2End->isEnabled());
        // The arrow keys move the selection within a group of radio buttons, so Up selects the
        // fixed length and has to switch the fields just as a click does.
        QTest::keyClick(m.PassLength2, Qt::Key_Up);
        QVERIFY(m.PassLength1->isChecked());
        QVERIFY(m.Length1->isEnabled());
        QVERIFY(!m.Length2Start->isEnabled() && !m.Length2End->isEnabled());
    }

    void accelerators() {
        TMain &m = Open();
        // Makes the range button the selected one, which is where Alt+L is expected to lead below.
        QTest::mouseClick(m.PassLength2, Qt::LeftButton);
        const struct {
            Qt::Key key;
            QWidget *target;
        } cases[] = {{Qt::Key_L, m.PassLength2},
                     {Qt::Key_O, m.OutputCount},
                     {Qt::Key_C, m.UseChar},
                     {Qt::Key_P, m.PassList}};
        for (const auto &c : cases) {
            // Starting from a field that is no target in the table means that each accelerator has
            // to move the focus for its case to pass.
            m.ExclusionChar->setFocus();
            QTest::keyClick(&m, c.key, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), c.target);
            // Reaching an edit field by its accelerator selects its whole text, so typing replaces
            // the old value.
            if (c.target == m.OutputCount)
                QCOMPARE(m.OutputCount->selectedText(), m.OutputCount->text());
        }
    }

    // After a generation with the focus elsewhere, the list takes the focus
    // (Alt+P) with its first entry focused and none selected: the first key
    // selects as a list box does from that entry (Down selects the first
    // entry itself), shows it, and runs the click handler once.
    void firstKeyOnAFreshList_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row"); // -1: where the key goes from the first entry selected
        QTest::newRow("Down") << int(Qt::Key_Down) << 0;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0;
        // Row 49 is the last of the 50 entries the test generates.
        QTest::newRow("End") << int(Qt::Key_End) << 49;
        // How far a page goes depends on how many rows fit in the view with the current font, so
        // no fixed row can be given.
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << -1;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 0;
    }
    void firstKeyOnAFreshList() {
        QFETCH(int, key);
        QFETCH(int, row);
        TMain &m = Open();
        Tick(m, {0});
        m.OutputCount->SetValue(50);
        // Generates from the class list on purpose: Generate() would put the focus in the list
        // before the run, and the state under test is a list that gets the focus afterwards.
        m.UseChar->setFocus();
        QTest::keyClick(m.UseChar, Qt::Key_Return);
        QCOMPARE(m.Passwords().Count(), 50);
        QTest::keyClick(&m, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.PassList));
        QCOMPARE(m.PassList->SelectedRow(), -1);
        QSignalSpy clicks(m.PassList, &toolkit::TListBox::Click);
        QTest::keyClick(m.PassList, Qt::Key(key));
        const int selected = m.PassList->SelectedRow();
        // One key may move the current row and the selection in several steps, but the handler has
        // to hear of it once.
        QCOMPARE(clicks.size(), 1);
        QVERIFY(selected >= 0);
        QCOMPARE(m.SelectPass->text(), Entries(m).at(selected));
        // Finds the expected row by doing the same move from a known start: Home selects row 0,
        // then the key is pressed again. A result above 0 shows that the page key really moved.
        if (row < 0) {
            QTest::keyClick(m.PassList, Qt::Key_Home);
            QTest::keyClick(m.PassList, Qt::Key(key));
            row = m.PassList->SelectedRow();
            QVERIFY(row > 0);
        }
        QCOMPARE(selected, row);
    }

    // A double click in the selected-password field takes the whole
    // password, symbols and all (words end only at white space); a triple
    // click the whole line.
    void doubleClickTakesTheWholePassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("at"); // the character clicked
        // Character 9 is the second "U", with symbols and an underscore between it and the start
        // of the text. A selection stopping at those would be shorter than the password.
        QTest::newRow("symbols inside") << QStringLiteral("*jp?~P:_UUW9g") << 9;
        QTest::newRow("symbol first") << QStringLiteral("!abc_def") << 0;
        QTest::newRow("last character") << QStringLiteral("a.b,c;d") << 6;
    }
    void doubleClickTakesTheWholePassword() {
        QFETCH(QString, password);
        QFETCH(int, at);
        TMain &m = Open();
        // Puts the text in the read-only field directly, as a generated password could not be
        // predicted.
        m.SelectPass->ReplaceText(password);
        // A point inside the character `at`.
        QPoint point;
        for (int x = 0; x < m.SelectPass->width(); ++x) {
            const QPoint candidate(x, m.SelectPass->height() / 2);
            // The cursor position jumps to at + 1 once x passes the middle of character `at`, so
            // the first match from the left lies just right of that middle. For `at` 0 this is the
            // first x that gives position 1. Two pixels back is still inside the same character.
            if (m.SelectPass->cursorPositionAt(candidate) == at + 1) {
                point = candidate - QPoint(2, 0);
                break;
            }
        }
        // A null point means that no x matched. A real one cannot be (0, 0), as its y is half the
        // height of the field.
        QVERIFY(!point.isNull());
        QTest::mouseDClick(m.SelectPass, Qt::LeftButton, {}, point);
        QCOMPARE(m.SelectPass->selectedText(), password);
        m.SelectPass->deselect();
        // A click soon after a double click at the same place makes the triple click. The
        // selection was cleared before, so the result cannot be left over from the first part.
        QTest::mouseDClick(m.SelectPass, Qt::LeftButton, {}, point);
        QTest::mouseClick(m.SelectPass, Qt::LeftButton, {}, point);
        QCOMPARE(m.SelectPass->selectedText(), password);
    }

    // Screen readers hear every tick of a class, and the focused class with
    // its tick when the list takes the focus.
    void ticksAreAnnounced() {
        // Static, so that the hook can reach it without capturing anything. It outlives the test
        // for the same reason, hence the clear() before use.
        static QList<std::tuple<QAccessible::Event, int, bool>> heard;
        heard.clear();
        toolkit::SetAccessibleEventHookForTesting([](QAccessibleEvent *event) {
            if (event->object() && event->object()->inherits("toolkit::TCheckListBox")) {
                // changedStates() tells that the checked state changed, not what it became, so
                // this is true for ticking and for unticking. The cast is valid only for a
                // StateChanged event, which is why the type is tested first.
                const bool checked =
                    event->type() == QAccessible::StateChanged &&
                    static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
                heard.append({event->type(), event->child(), checked});
            }
        });
        TMain &m = Open();
        m.ExclusionChar->setFocus();
        QTest::keyClick(&m, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m.UseChar));
        // The focused class is told once the list's own focus has been.
        QTRY_VERIFY(heard.contains({QAccessible::Focus, 0, false}));
        // Down moves from the first class, child 0, to child 1. The two spaces then tick and
        // untick it, which gives the two events counted below and leaves the class unticked.
        QTest::keyClick(m.UseChar, Qt::Key_Down);
        QTest::keyClick(m.UseChar, Qt::Key_Space);
        QTest::keyClick(m.UseChar, Qt::Key_Space);
        // Removed before the last checks, since a failing one leaves the test at once and would
        // keep the hook for the tests after it.
        toolkit::SetAccessibleEventHookForTesting(nullptr);
        QCOMPARE(heard.count({QAccessible::StateChanged, 1, true}), 2);
        QVERIFY(!m.UseChar->Checked(1));
    }

    void enterAndEscape() {
        TMain &m = Open();
        Tick(m, {0});
        m.OutputCount->SetValue(2);
        for (QWidget *w : QList<QWidget *>{m.UseChar, m.ExclusionChar, m.PassLength1, m.Length1,
                                           m.OutputCount}) {
            // Disabled by hand before each key, because a finished run enables it again. Without
            // this the first run would make the remaining controls pass.
            m.ListSave->setEnabled(false);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(m.ListSave->isEnabled(), qPrintable(w->accessibleName()));
        }
        // Escape must not close the window the way it closes a dialog.
        QTest::keyClick(m.OutputCount, Qt::Key_Escape);
        QVERIFY(m.isVisible());

        m.CloseB->setFocus();
        // On a focused push button Enter presses that button and not the generate button, so here
        // it closes the window and stores the settings.
        QTest::keyClick(m.CloseB, Qt::Key_Return);
        QVERIFY(!m.isVisible());
        QVERIFY(QFile::exists(Path()));
    }

    void closeStoresEveryKey() {
        // The file starts with a comment and a single key, to show what the close keeps and what
        // it adds.
        WriteAll(Path(), Lines("; notes\n[Setting]\nLengthKind=0\n"));
        TMain &m = Open();
        Tick(m, {0, 1, 2});
        m.ExclusionChar->setText(QStringLiteral("abc"));
        QTest::mouseClick(m.PassLength2, Qt::LeftButton);
        m.Length2Start->SetValue(12);
        m.Length2End->SetValue(20);
        m.OutputCount->SetValue(100);
        QVERIFY(m.close());
        // Compared as a whole: the comment stays, LengthKind is changed in its place, and the
        // missing keys follow in a fixed order. The fixed length is stored as 8 although the range
        // is selected, and the class left unticked is written as Char4=0.
        QCOMPARE(ReadAll(Path()), Lines("; notes\n[Setting]\nLengthKind=1\nChar1=1\nChar2=1\n"
                                        "Char3=1\nChar4=0\nExclusionChar=abc\n"
                                        "PasswordLengthFixed=8\nPasswordLengthStart=12\n"
                                        "PasswordLengthEnd=20\nOutput=100\n"));
    }

    // Closed from the title bar while typing, the text goes to the file as
    // typed; the next start clamps it.
    void closeStoresTypedText() {
        TMain &m = Open();
        m.Length1->setFocus();
        m.Length1->selectAll();
        QTest::keyClicks(m.Length1, "999");
        QVERIFY(m.close());
        QVERIFY(ReadAll(Path()).contains(Line("PasswordLengthFixed=999")));
        // Opens a second window on the file just written and destroys the first, so `m` is not
        // used after this line.
        TMain &again = Open();
        QCOMPARE(again.Length1->text(), QStringLiteral("128"));
    }

    void closeButtonClampsFirst() {
        TMain &m = Open();
        m.Length1->setFocus();
        m.Length1->selectAll();
        QTest::keyClicks(m.Length1, "999");
        // Unlike m.close() in closeStoresTypedText, the click takes the focus out of the field
        // first, so 128 is stored and not 999.
        QTest::mouseClick(m.CloseB, Qt::LeftButton);
        QVERIFY(!m.isVisible());
        QVERIFY(ReadAll(Path()).contains(Line("PasswordLengthFixed=128")));
    }

    // Where the window draws its own title bar (Wayland): the content is the
    // same below it, and its close button is a close request like any
    // other, storing the settings.
    void ownTitleBar() {
        // Switched on just while the window is built, and off again before the first check, so a
        // failure here cannot give later tests a title bar.
        toolkit::SetOwnTitleBarsForTesting(true);
        TMain &m = Open();
        toolkit::SetOwnTitleBarsForTesting(false);
        QCOMPARE(m.size(), QSize(500, 447 + toolkit::kTitleBarHeight));
        QCOMPARE(m.GroupBox2->geometry(), QRect(10, 10 + toolkit::kTitleBarHeight, 241, 384));
        QCOMPARE(m.CloseB->geometry(), QRect(365, 406 + toolkit::kTitleBarHeight, 129, 33));
        QStringList names;
        QToolButton *close = nullptr;
        for (QToolButton *button : m.findChildren<QToolButton *>()) {
            // Both kinds are tool buttons, so position tells them apart: the title bar ends at
            // kTitleBarHeight, measured in the window's coordinates.
            if (button->mapTo(&m, QPoint()).y() >= toolkit::kTitleBarHeight)
                continue; // a spin field's arrows
            names.append(button->accessibleName());
            if (button->accessibleName() == QStringLiteral("閉じる"))
                close = button;
        }
        // Sorted so that the order in which the buttons are found does not matter. The comparison
        // also shows that there is no maximize button, and that `close` has been found before it
        // is clicked.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("最小化"), QStringLiteral("閉じる")}));
        m.ExclusionChar->setText(QStringLiteral("xyz"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!m.isVisible());
        QVERIFY(ReadAll(Path()).contains(Line("ExclusionChar=xyz")));
    }

    // A settings file that cannot be written: the close is abandoned with
    // the message, each time, and every control stays as it was.
    void closeFailsWhenTheFileCannotBeWritten() {
        TMain &m = Open();
        // A folder with the file's name makes writing fail. It is made after Open(), so the window
        // has started normally with its defaults.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sortena.ini")));
        Tick(m, {1});
        QVERIFY(!m.close());
        QVERIFY(m.isVisible());
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].text,
                 QDir::toNativeSeparators(Path()) + QStringLiteral(" に書き込めません."));
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Error);
        QVERIFY(m.UseChar->Checked(1));
        // An end-of-session query tries to store the settings too, and reports a failure in its
        // own box. With the close before it and the click on CloseB after it, that makes the three
        // boxes counted below.
        QVERIFY(!m.QueryEndSession());
        QTest::mouseClick(m.CloseB, Qt::LeftButton);
        QVERIFY(m.isVisible());
        QCOMPARE(boxes_.shown.size(), 3);

        // With the folder gone the same window can store its settings, so the failed attempts have
        // not left it unable to close.
        QVERIFY(QDir(dir_->path()).rmdir(QStringLiteral("sortena.ini")));
        QVERIFY(m.QueryEndSession());
        QVERIFY(m.close());
        QVERIFY(ReadAll(Path()).contains(Line("Char2=1")));
    }

    // The end asked by the system: the settings stored as a close stores
    // them, no question asked (a failure shows no box), and the window
    // closed either way, storing nothing more.
    void endAskedBySystem_data() {
        QTest::addColumn<bool>("writable");
        QTest::newRow("settings written") << true;
        QTest::newRow("settings cannot be written") << false;
    }
    void endAskedBySystem() {
        QFETCH(bool, writable);
        TMain &m = Open();
        if (!writable)
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sortena.ini")));
        Tick(m, {1});
        m.EndWithoutAsking();
        QVERIFY(!m.isVisible());
        QVERIFY(boxes_.shown.isEmpty());
        if (writable) {
            QVERIFY(ReadAll(Path()).contains(Line("Char2=1")));
            // Removes the stored file so that a second write would show: after the next two calls
            // it must still be missing.
            QVERIFY(QFile::remove(Path()));
        }
        m.EndWithoutAsking();
        QVERIFY(m.close());
        // In the writable case nothing may have been written again, so nothing exists. In the
        // other case the folder made above is still there, and exists() is true for folders as
        // well.
        QCOMPARE(QFileInfo::exists(Path()), !writable);
    }

    // The whole stored exclusion text, however long, reaches the field and
    // goes back to the file at the close.
    void longExclusionsAreNotCut() {
        // 40000 characters, more than the 32767 to which a QLineEdit limits its text by default.
        const QString text = QStringLiteral("ab").repeated(20000);
        WriteAll(Path(), Lines("[Setting]\nExclusionChar=" + text.toUtf8() + "\n"));
        TMain &m = Open();
        QCOMPARE(m.ExclusionChar->text().size(), text.size());
        m.ExclusionChar->setFocus();
        // Moves the cursor to the end without selecting, so the "c" is added there and replaces
        // nothing.
        m.ExclusionChar->end(false);
        QTest::keyClicks(m.ExclusionChar, QStringLiteral("c"));
        QVERIFY(m.close());
        QVERIFY(ReadAll(Path()).contains(Line("ExclusionChar=" + text.toUtf8() + "c")));
    }

    // A settings file written on Windows in Shift_JIS: the window shows its
    // Japanese exclusions, and the close keeps the file in Shift_JIS with
    // the lines it does not write byte for byte.
    void shiftJisSettingsThroughTheWindow() {
        const QByteArray foreign("; \x83\x81\x83\x82\r\n"); // "; メモ"
        // The second byte of the second character is 0x5c, a backslash in ASCII, so the value
        // comes through whole only if it is decoded as Shift_JIS before its characters are looked
        // at.
        WriteAll(Path(), foreign + "[Setting]\r\nExclusionChar=\x83\x41\x83\x5c\r\nChar3=1\r\n");
        TMain &m = Open();
        QCOMPARE(m.ExclusionChar->text(), QStringLiteral("アソ"));
        m.ExclusionChar->setText(QStringLiteral("アソイ"));
        QVERIFY(m.close());
        const QByteArray stored = ReadAll(Path());
        // The changed line is encoded as before, with the added character as the bytes 83 43, and
        // still ends with a carriage return and line feed.
        QVERIFY(
            stored.startsWith(foreign + "[Setting]\r\nExclusionChar=\x83\x41\x83\x5c\x83\x43\r\n"));
        // Keys that the file did not have are added with the same line ends as the rest.
        QVERIFY(stored.contains("\r\nOutput=50\r\n"));
    }

    // A pipe where the settings file should be: the window opens at once
    // with the defaults, and the close reports that it cannot write.
    void pipeAtTheSettingsPath() {
        if (!MakePipe(Path()))
            QSKIP("this system has no named pipes in folders");
        // Opening a pipe for reading usually waits until something writes to it, so a window that
        // simply opened the path would hang here.
        TMain &m = Open();
        QCOMPARE(m.OutputCount->text(), QStringLiteral("50"));
        QVERIFY(!m.close());
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].text,
                 QDir::toNativeSeparators(Path()) + QStringLiteral(" に書き込めません."));
        // Once the pipe is gone, the same window can write an ordinary file and close.
        QVERIFY(QFile::remove(Path()));
        QVERIFY(m.close());
    }

    // A saved list is private, new or saved over another.
    void savedListsArePrivate_data() {
        QTest::addColumn<QString>("existing"); // empty: a new file
        QTest::newRow("new list") << QString();
        QTest::newRow("over a shared list") << QStringLiteral("everyone");
        QTest::newRow("over a group list") << QStringLiteral("group");
    }
    void savedListsArePrivate() {
        QFETCH(QString, existing);
        TScriptedRandom random({0, 0, 0, 1});
        TMain &m = OpenWithTwoEntries(random);
        acceptedName_ = dir_->filePath(QStringLiteral("list.txt"));
        if (!existing.isEmpty()) {
            // The old file is shared first and then saved over, so the privacy checked at the end
            // has to come from the save and not from the file that was there.
            WriteAll(acceptedName_, "old\r\n");
            QVERIFY(existing == QLatin1String("group") ? ShareWithGroup(acceptedName_)
                                                       : ShareWithEveryone(acceptedName_));
            // Wine makes every DACL from the file's Unix mode, which has no
            // place for a group of Windows.
            if (PrivacyOf(acceptedName_).isPrivate)
                QSKIP("this system cannot share a file with a group alone");
        }
        m.ListSave->click();
        QCOMPARE(ReadAll(acceptedName_), QByteArray("a\r\nb\r\n"));
        const TPrivacy privacy = PrivacyOf(acceptedName_);
        // Checked after the contents, so the saved text is verified even on systems where the rest
        // of the test is skipped.
        if (!privacy.known)
            QSKIP("this system keeps no record of who may use a file");
        QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
    }

    // Saving: two entries "a" and "b" from scripted draws.
    TMain &OpenWithTwoEntries(TScriptedRandom &random) {
        // Qt Test does not run this slot as a test, because it takes an argument and returns a
        // value. It expects a script of 0, 0, 0, 1; the length of 1 stays below the field's
        // minimum because the field does not get the focus.
        TMain &m = Open(&random);
        Tick(m, {0});
        m.Length1->setText(QStringLiteral("1"));
        m.OutputCount->SetValue(2);
        Generate(m);
        return m;
    }

    void saveWritesEveryEntryWithCrLf() {
        TScriptedRandom random({0, 0, 0, 1});
        TMain &m = OpenWithTwoEntries(random);
        QCOMPARE(Entries(m), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        const QString path = dir_->filePath(QStringLiteral("list.txt"));
        // Longer than the new list of six bytes, so any of the old text left behind it would show
        // in the comparison.
        WriteAll(path, "an older and much longer list\r\nof passwords\r\n");
        acceptedName_ = path;
        ClickRow(m, 1);
        QTest::mouseClick(m.ListSave, Qt::LeftButton);
        QVERIFY(dialogConfigOk_);
        QCOMPARE(ReadAll(path), QByteArray("a\r\nb\r\n"));
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].text, QStringLiteral("出力結果を") +
                                           QDir::toNativeSeparators(path) +
                                           QStringLiteral("に保存しました。"));
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Information);
        // Nothing of the window changes.
        QCOMPARE(Entries(m), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(m.SelectPass->text(), QStringLiteral("b"));
        QVERIFY(m.Copy->isEnabled() && m.ListSave->isEnabled());
        // No temporary file remains beside the list. The settings file is missing as well, since
        // the window has not been closed.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("list.txt")}));

        // A new dialog each time, with nothing carried over.
        QTest::mouseClick(m.ListSave, Qt::LeftButton);
        // The callback sets this anew for each dialog, so it also covers the second one: its
        // FileName was empty although the first had been given a name.
        QVERIFY(dialogConfigOk_);
        QCOMPARE(dialogs_.size(), 2);
        // Dialogs are children of the window, so one that was not destroyed after use would be
        // found here.
        QVERIFY(m.findChildren<toolkit::TSaveDialog *>().isEmpty());
    }

    void saveAnEmptyList() {
        TMain &m = Open();
        Tick(m, {0});
        m.OutputCount->setFocus();
        // Typed into the focused field and followed by Enter there: leaving the field, as
        // Generate() does, would raise the 0 to the minimum of 1 and make a password.
        m.OutputCount->setText(QStringLiteral("0"));
        QTest::keyClick(m.OutputCount, Qt::Key_Return);
        QVERIFY(m.ListSave->isEnabled());
        acceptedName_ = dir_->filePath(QStringLiteral("empty.txt"));
        m.ListSave->click();
        QVERIFY(QFile::exists(acceptedName_));
        // No entries means no line ends either: the file exists and is empty, and the save is
        // reported as a success.
        QCOMPARE(QFileInfo(acceptedName_).size(), 0);
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Information);
    }

    void cancellingSavesNothing() {
        TScriptedRandom random({0, 0, 0, 1});
        TMain &m = OpenWithTwoEntries(random);
        // acceptedName_ is still empty from init(), so the callback answers as a user who cancels;
        // neither a success box nor a warning may follow.
        m.ListSave->click();
        QCOMPARE(dialogs_.size(), 1);
        QVERIFY(boxes_.shown.isEmpty());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
    }

    // Every failure: only the warning, the old file byte for byte, and no
    // file left beside it.
    void saveFailures_data() {
        QTest::addColumn<QString>("target"); // below the temporary folder
        QTest::addColumn<int>("sizeLimit");  // 0: none
        QTest::newRow("path through a regular file") << "old.txt/list.txt" << 0;
        QTest::newRow("folder that does not exist") << "missing/list.txt" << 0;
        QTest::newRow("a folder where the file should be") << "folder" << 0;
        // The list "a\r\nb\r\n" takes 6 bytes, more than the 4 allowed, so writing fails part-way.
        // The target is the existing file, which must keep its old contents.
        QTest::newRow("full disk") << "old.txt" << 4;
    }
    void saveFailures() {
        QFETCH(QString, target);
        QFETCH(int, sizeLimit);
        TScriptedRandom random({0, 0, 0, 1});
        TMain &m = OpenWithTwoEntries(random);
        const QByteArray old("old\r\n");
        WriteAll(dir_->filePath(QStringLiteral("old.txt")), old);
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
        // Taken after the old file and the folder are made, so that the comparison at the end
        // finds any file that the failed save adds or removes.
        const QStringList before =
            QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        acceptedName_ = dir_->filePath(target);
        {
            // Lives just for the click: the limit is lifted at the end of this block, before the
            // checks read the files. In rows with a limit of 0 it is not created at all.
            std::optional<TDiskFull> full;
            if (sizeLimit > 0)
                full.emplace(sizeLimit);
            m.ListSave->click();
        }
        QCOMPARE(boxes_.shown.size(), 1);
        QCOMPARE(boxes_.shown[0].text, QStringLiteral("出力結果の保存に失敗しました。"));
        QCOMPARE(boxes_.shown[0].icon, TMessageIcon::Warning);
        QCOMPARE(ReadAll(dir_->filePath(QStringLiteral("old.txt"))), old);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QFileInfo(dir_->filePath(QStringLiteral("folder"))).isDir());
    }
};

QTEST_MAIN(TestMainForm)
#include "test_MainForm.moc"
