/*
 * Drives the About dialog through its main window with real mouse and key events and checks its
 * look, its closing and its link. Each test calls Open first, which builds a window on a temporary
 * settings file with recorders in place of message boxes and the URL opener, and then WithDialog,
 * which presses the button and runs the checks inside the dialog's modal loop. The recorders fill
 * up during a test and are read afterwards or within the checks; init empties them, so no test
 * sees another's entries.
 */
#include "product/BuildSettings.h"
#include "support/RecordingMessageBoxes.h"
#include "toolkit/Controls.h"
#include "window/MainForm.h"
#include "window/VersionInfoDialog.h"

#include <QAccessible>
#include <QtTest>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

class TestVersionInfoDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    TRecordingMessageBoxes boxes_;
    std::unique_ptr<TMain> main_;
    QList<QUrl> opened_;

    TMain &Open() {
        TMainOptions options;
        // The directory is new for each test, so the window starts without settings saved by an
        // earlier one.
        options.settingsPath = dir_->filePath(QStringLiteral("sortena.ini"));
        options.messageBoxes = &boxes_;
        options.openUrl = [this](const QUrl &url) { opened_.append(url); };
        main_ = std::make_unique<TMain>(options);
        main_->show();
        main_->activateWindow();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(main_.get());
        return *main_;
    }

    // Presses Version, runs `inside` on the open dialog, and returns when the
    // modal dialog has closed; fails if it did not close.
    void WithDialog(const std::function<void(TVersionInfo &)> &inside) {
        bool ran = false;
        // The click below does not return while the modal dialog is open, so the checks are queued
        // beforehand and run from the dialog's own event loop. A failed QVERIFY in here leaves
        // only this lambda.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TVersionInfo *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(VersionInfo, dialog);
            ran = true;
            inside(*dialog);
            // The dialog must be closed even when the test fails, or the click that opened it
            // would never return.
            if (dialog->isVisible()) {
                dialog->reject();
                QFAIL("the dialog stayed open");
            }
        });
        QTest::mouseClick(main_->Version, Qt::LeftButton);
        // Still false if the timer found no dialog or the checks before `inside` failed.
        QVERIFY(ran);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        opened_.clear();
        boxes_.shown.clear();
        // Cleared so that the comparison in WithDialog can only succeed with a pointer set during
        // this test.
        VersionInfo = nullptr;
    }
    // The window goes first, while the message box recorder it points to and the settings
    // directory still exist; init replaces the directory only afterwards.
    void cleanup() { main_.reset(); }

    void contentsAndFocus() {
        Open();
        WithDialog([&](TVersionInfo &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("バージョン情報"));
            QCOMPARE(d.size(), QSize(302, 98));
            QCOMPARE(d.Label1->text(), QStringLiteral("ソルテナ Version 1.0.0.0"));
            QCOMPARE(d.Label1->pos(), QPoint(63, 8));
            QCOMPARE(d.Label2->text(), QStringLiteral(SORTENA_NOTICE));
            QVERIFY(d.LinkLabel1->text().contains(QStringLiteral(">作者のサイトにアクセス</a>")));
            QCOMPARE(d.OK->geometry(), QRect(205, 65, 89, 25));
            QCOMPARE(d.AppIcon->pixmap().size(), QSize(32, 32));
            QCOMPARE(d.AppIcon->pixmap().toImage(), main_->windowIcon().pixmap(32, 32).toImage());
            QCOMPARE(d.parentWidget(), static_cast<QWidget *>(main_.get()));
            QVERIFY(d.isModal());
            // Focus arrives with window activation, which the window system may deliver late,
            // hence the retrying comparison.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.OK));
            // Tab comes back to OK because nothing else in the dialog is a tab stop.
            QTest::keyClick(d.OK, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.OK));
            // Centred on the main window.
            QVERIFY(
                (d.frameGeometry().center() - main_->frameGeometry().center()).manhattanLength() <=
                2);
            d.OK->click();
        });
    }

    // The title-bar buttons each window asks for: the main window close and
    // minimise, the About dialog close; neither maximise.
    void titleBarButtons() {
        Open();
        const Qt::WindowFlags main = main_->windowFlags();
        QVERIFY(main & Qt::WindowCloseButtonHint);
        QVERIFY(main & Qt::WindowMinimizeButtonHint);
        QVERIFY(main & Qt::WindowSystemMenuHint);
        QVERIFY(!(main & (Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        WithDialog([&](TVersionInfo &d) {
            const Qt::WindowFlags dialog = d.windowFlags();
            // Compared by type, not by masking, because Qt::Dialog contains the Qt::Window bit and
            // a mask test would also match a plain window.
            QCOMPARE(d.windowType(), Qt::Dialog);
            QVERIFY(dialog & Qt::WindowCloseButtonHint);
            QVERIFY(!(dialog & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                Qt::WindowContextHelpButtonHint)));
            d.close();
        });
    }

    void waysToClose_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Escape") << 0;
        QTest::newRow("Enter on OK") << 1;
        QTest::newRow("click on OK") << 2;
        // Way 3 is handled by the default branch of the switch in waysToClose.
        QTest::newRow("title bar's close") << 3;
    }
    void waysToClose() {
        QFETCH(int, way);
        Open();
        WithDialog([&](TVersionInfo &d) {
            switch (way) {
            case 0:
                QTest::keyClick(&d, Qt::Key_Escape);
                break;
            case 1:
                QTest::keyClick(d.OK, Qt::Key_Return);
                break;
            case 2:
                QTest::mouseClick(d.OK, Qt::LeftButton);
                break;
            default:
                d.close();
            }
            QVERIFY(!d.isVisible());
            // OK gives the same result as Escape, so callers cannot tell the ways of closing apart
            // by it.
            QCOMPARE(d.result(), int(QDialog::Rejected));
        });
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes_.shown.isEmpty());
        QVERIFY(main_->isVisible());
    }

    void eachOpeningIsAFreshDialog() {
        Open();
        TVersionInfo *first = nullptr;
        WithDialog([&](TVersionInfo &d) {
            first = &d;
            d.OK->click();
        });
        WithDialog([&](TVersionInfo &d) {
            // The addresses can be compared because the first dialog is hidden, not deleted; both
            // stay children of the main window, as the count below confirms, and go with it.
            QVERIFY(&d != first);
            d.OK->click();
        });
        QCOMPARE(main_->findChildren<TVersionInfo *>().size(), 2);
    }

    // A click on the link, or Ctrl+O from the keyboard (the link is no tab
    // stop), hands its address over and leaves the dialog open, the focus
    // on OK; the key is the link's key binding and in its tooltip.
    void linkHandsOverTheAddress_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Ctrl+O") << true;
    }
    void linkHandsOverTheAddress() {
        QFETCH(bool, byKey);
        Open();
        WithDialog([&](TVersionInfo &d) {
            if (byKey) {
                QTest::keyClick(d.OK, Qt::Key_O, Qt::ControlModifier);
            } else {
                const QPoint link = d.LinkLabel1->rect().center();
                // The centre of the label has to lie on the link text for the click to activate
                // it.
                QTest::mouseClick(d.LinkLabel1, Qt::LeftButton, {}, link);
            }
            QVERIFY(d.isVisible());
            // Exactly one entry: the handler runs once for each activation and has finished by the
            // time the event returns.
            QCOMPARE(opened_.size(), 1);
            QCOMPARE(opened_[0].toString(), QStringLiteral(SORTENA_AUTHOR_URL));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.OK));
            QCOMPARE(d.LinkLabel1->toolTip(), QStringLiteral("作者のサイトにアクセス (Ctrl+O)"));
            QAccessibleInterface *link = QAccessible::queryAccessibleInterface(d.LinkLabel1);
            QVERIFY(link && link->actionInterface());
            QCOMPARE(link->actionInterface()->keyBindingsForAction(
                         QAccessibleActionInterface::pressAction()),
                     QStringList{QStringLiteral("Ctrl+O")});
            d.OK->click();
        });
    }
};

QTEST_MAIN(TestVersionInfoDialog)
#include "test_VersionInfoDialog.moc"
