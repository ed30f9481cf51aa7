#include "toolkit/WindowFrame.h"

#include <QtTest>

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

using toolkit::TTitleButtons;

namespace {

QStringList ButtonNames(const QWidget &window) {
    QStringList names;
    for (const QToolButton *button : window.findChildren<QToolButton *>())
        names.append(button->accessibleName());
    names.sort();
    return names;
}

} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { toolkit::SetOwnTitleBarsForTesting(false); }

    // The flags ask the window system for the buttons given and for nothing
    // else; the window keeps its size.
    void flagsOfferOnlyTheButtonsGiven_data() {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<TTitleButtons>("buttons");
        QTest::newRow("main window") << false << TTitleButtons::MinimiseAndClose;
        QTest::newRow("dialog") << true << TTitleButtons::Close;
    }
    void flagsOfferOnlyTheButtonsGiven() {
        QFETCH(bool, dialog);
        QFETCH(TTitleButtons, buttons);
        QWidget owner;
        std::unique_ptr<QWidget> window(dialog ? new QDialog(&owner) : new QWidget);
        toolkit::SetWindowFrame(window.get(), buttons, QSize(300, 200));
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(window->windowType(), dialog ? Qt::Dialog : Qt::Window);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint),
                 buttons == TTitleButtons::MinimiseAndClose);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(!(flags & Qt::FramelessWindowHint));
        QCOMPARE(window->minimumSize(), QSize(300, 200));
        QCOMPARE(window->maximumSize(), QSize(300, 200));
        QVERIFY(ButtonNames(*window).isEmpty());
    }

    // Where the window system leaves the title bar to the program: a title
    // bar of the window's own above its content, with the buttons given,
    // and a window whose surface is the size it asks for.
    void ownTitleBar_data() {
        QTest::addColumn<TTitleButtons>("buttons");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("main window")
            << TTitleButtons::MinimiseAndClose
            << QStringList{QStringLiteral("最小化"), QStringLiteral("閉じる")};
        QTest::newRow("dialog") << TTitleButtons::Close << QStringList{QStringLiteral("閉じる")};
    }
    void ownTitleBar() {
        QFETCH(TTitleButtons, buttons);
        QFETCH(QStringList, names);
        toolkit::SetOwnTitleBarsForTesting(true);
        QWidget window;
        auto *content = new QLabel(QStringLiteral("content"), &window);
        content->setGeometry(10, 8, 100, 20);
        toolkit::SetWindowFrame(&window, buttons, QSize(300, 200));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(content->geometry(), QRect(10, 8 + toolkit::kTitleBarHeight, 100, 20));
        QCOMPARE(ButtonNames(window), names);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(300, 200 + toolkit::kTitleBarHeight));
        QCOMPARE(window.minimumSize(), window.size());

        // The close button closes the window as the window system's would.
        QToolButton *close = nullptr;
        for (QToolButton *button : window.findChildren<QToolButton *>())
            if (button->accessibleName() == QStringLiteral("閉じる"))
                close = button;
        QVERIFY(close);
        QCOMPARE(close->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // A maximise or a resize that the window system sends all the same is
    // undone: the window goes on at its size.
    void maximiseAndResizeAreUndone() {
        toolkit::SetOwnTitleBarsForTesting(true);
        QWidget window;
        toolkit::SetWindowFrame(&window, TTitleButtons::MinimiseAndClose, QSize(300, 200));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = window.size();
        window.setWindowState(Qt::WindowMaximized);
        QTRY_COMPARE(window.windowState() & Qt::WindowMaximized, Qt::WindowStates());
        QTRY_COMPARE(window.size(), size);
        window.resize(640, 480);
        QTRY_COMPARE(window.size(), size);
        QVERIFY(window.isVisible());
    }

    // A window that its layout sizes (a message box) keeps room for the
    // title bar above the layout, and the size it was shown at.
    void layoutSizedWindow() {
        toolkit::SetOwnTitleBarsForTesting(true);
        QMessageBox box;
        box.setText(QStringLiteral("出力結果の保存に失敗しました。"));
        toolkit::SetWindowFrame(&box, TTitleButtons::Close);
        QCOMPARE(box.contentsMargins().top(), toolkit::kTitleBarHeight);
        QCOMPARE(ButtonNames(box), QStringList{QStringLiteral("閉じる")});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTRY_COMPARE(box.minimumSize(), box.size());
        const QSize size = box.size();
        for (const QPushButton *button : box.findChildren<QPushButton *>())
            QVERIFY(button->mapTo(&box, QPoint()).y() >= toolkit::kTitleBarHeight);
        box.setWindowState(Qt::WindowMaximized);
        QTRY_COMPARE(box.windowState() & Qt::WindowMaximized, Qt::WindowStates());
        QTRY_COMPARE(box.size(), size);
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_WindowFrame.moc"
