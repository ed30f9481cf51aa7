// The main window under the Windows IME, on Qt's Windows platform (under
// wine, on the X server of the tests): while a field of ASCII text has the
// focus the window has no input context, so the IME composes nothing there;
// as soon as an edit for text in any language has the focus, the window has
// its context back, open and in the conversion mode the user left it in.
#include "support/AsciiFields.h"
#include "support/RecordingMessageBoxes.h"
#include "window/MainForm.h"

#include <QtTest>

#include <QLineEdit>

#include <optional>

#include <windows.h>

#include <imm.h>

namespace {

// The IME's state in the window's input context: none when it has none.
struct TImeState {
    bool open = false;
    DWORD conversion = 0;
    friend bool operator==(const TImeState &, const TImeState &) = default;
};

std::optional<TImeState> ImeState(HWND window) {
    const HIMC context = ImmGetContext(window);
    if (!context)
        return std::nullopt;
    TImeState state;
    state.open = ImmGetOpenStatus(context) != FALSE;
    DWORD sentence = 0;
    ImmGetConversionStatus(context, &state.conversion, &sentence);
    ImmReleaseContext(window, context);
    return state;
}

} // namespace

class TestInputMethod : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("windows"))
            QSKIP("needs Qt's Windows platform (QT_QPA_PLATFORM=windows)");
    }

    void asciiFieldsHaveNoInputContext() {
        QTemporaryDir dir;
        TRecordingMessageBoxes boxes;
        TMainOptions options;
        options.settingsPath =
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("sortena.ini")));
        options.messageBoxes = &boxes;
        TMain main(options);
        // An edit for any text, in the same window: the save dialog's name,
        // say.
        auto *anyText = new QLineEdit(&main);
        anyText->setGeometry(0, 0, 40, 20);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const HWND window = reinterpret_cast<HWND>(main.winId());

        anyText->setFocus();
        QTRY_VERIFY(ImeState(window).has_value());
        // Left open in the native (kana) and full-width mode, as a Japanese
        // user leaves it.
        const HIMC context = ImmGetContext(window);
        QVERIFY(ImmSetOpenStatus(context, TRUE));
        QVERIFY(ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE,
                                       IME_SMODE_PHRASEPREDICT));
        ImmReleaseContext(window, context);
        const TImeState leftIn = *ImeState(window);
        QVERIFY(leftIn.open);

        for (const auto &[name, field] : AsciiFields(main)) {
            FocusAsciiField(main, field);
            QTRY_VERIFY2(!ImeState(window).has_value(), name);
            anyText->setFocus();
            QTRY_VERIFY(ImeState(window).has_value());
            QVERIFY2(ImeState(window) == leftIn, "the IME came back in another state");
        }
    }
};

QTEST_MAIN(TestInputMethod)
#include "test_InputMethod.moc"
