// What the window leaves in the memory it frees once it has shown
// passwords: no entry it painted or searched is in any freed block, whole,
// and a password shown in the selected-password field leaves no copy of the
// program's behind when the next one replaces it.
#include "support/Files.h"
#include "support/FreedMemory.h"
#include "support/RecordingMessageBoxes.h"
#include "toolkit/CheckListBox.h"
#include "toolkit/Controls.h"
#include "toolkit/LabeledEdit.h"
#include "toolkit/ListBox.h"
#include "window/MainForm.h"

#include <QtTest>

class TestMainFormMemory : public QObject {
    Q_OBJECT

private slots:
    void shownEntriesAreWipedWhenDone() {
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("sortena.ini"));
        // Long entries of every class, as the list box cuts them for the
        // view.
        WriteAll(settings, "[Setting]\nChar1=1\nChar2=1\nChar3=1\nChar4=1\nLengthKind=1\n"
                           "PasswordLengthStart=44\nPasswordLengthEnd=128\nOutput=60\n");
        TRecordingMessageBoxes boxes;
        TMainOptions options;
        options.settingsPath = settings;
        options.messageBoxes = &boxes;
        TMain window(options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.PassList->setFocus();
        QTest::keyClick(window.PassList, Qt::Key_Return);
        QStringList entries;
        for (qsizetype i = 0; i < window.Passwords().List().Count(); ++i)
            entries.append(window.Passwords().List().At(i));
        QCOMPARE(entries.size(), 60);

        {
            const FreedMemory::TRecording recording;
            window.repaint();
            window.PassList->scrollToBottom();
            window.repaint();
            // Type-ahead that passes every entry without a match.
            for (const QString &text : {QStringLiteral("あ"), QStringLiteral("い")}) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                QApplication::sendEvent(window.PassList, &press);
            }
        }
        QVERIFY(!FreedMemory::overflowed);
        const QStringList found = FreedMemory::FoundIn(entries);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 entries in freed blocks: %2")
                                                 .arg(found.size())
                                                 .arg(found.join(u' '))));
    }

    // Showing a secret makes no copy of it beyond the edit's own, which is
    // wiped when another text replaces it; what is left is at most the
    // toolkit's display copy, which the program cannot reach.
    void replacedSecretLeavesOneCopyFewer() {
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        QWidget window;
        toolkit::TLabeledEdit edit(QStringLiteral("選択されたパスワード:"), QSize(103, 13),
                                   &window);
        edit.setReadOnly(true);
        auto copiesLeft = [&edit](bool secret, const QString &password) {
            edit.SetSecret(secret);
            QString shown(password.constData(), password.size()); // a copy of its own
            const FreedMemory::TRecording recording;
            edit.ReplaceText(std::exchange(shown, {}));
            edit.ReplaceText(QStringLiteral("next"));
            return FreedMemory::Occurrences(password);
        };
        const int plain = copiesLeft(false, QStringLiteral("p2#Rv8+Lw@d5!Kq7"));
        const int secret = copiesLeft(true, QStringLiteral("Z9&mT4$xQ1^bN6%c"));
        QCOMPARE(secret, plain - 1);
        QVERIFY(secret <= 1);
    }
};

QTEST_MAIN(TestMainFormMemory)
#include "test_MainForm_memory.moc"
