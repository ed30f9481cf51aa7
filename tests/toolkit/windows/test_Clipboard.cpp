// A password copied to the Windows clipboard: its marks go first, so that a
// copy that fails part-way never leaves the text with the system, where it
// would be freed unwiped, and never the text without its marks.
#include "runtime/Exception.h"
#include "toolkit/Clipboard.h"
#include "toolkit/windows/ClipboardFailure.h"

#include <QtTest>

#include <windows.h>

namespace {

QList<unsigned> placed; // the formats in the order the copy placed them
unsigned refused = 0;   // the format the clipboard refuses

UINT Format(const wchar_t *name) {
    return ::RegisterClipboardFormatW(name);
}

bool TextOnClipboard() {
    return ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

} // namespace

class TestWindowsClipboard : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { toolkit::windows::SetClipboardFailureForTesting(nullptr); }

    void marksBeforeTheText() {
        placed.clear();
        toolkit::windows::SetClipboardFailureForTesting([](unsigned format) {
            placed.append(format);
            return false;
        });
        toolkit::CopySecretText(QStringLiteral("Pa55-word"));
        QCOMPARE(placed.size(), 4);
        QCOMPARE(placed.last(), unsigned(CF_UNICODETEXT));
        QVERIFY(TextOnClipboard());
    }

    // Whichever format the clipboard refuses, the copy fails as a whole:
    // nothing stays on the clipboard, and the text never reached it unless
    // it was the last to go.
    void aRefusedFormatLeavesNothing_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("the monitors' mark")
            << QStringLiteral("ExcludeClipboardContentFromMonitorProcessing");
        QTest::newRow("the history's mark") << QStringLiteral("CanIncludeInClipboardHistory");
        QTest::newRow("the cloud's mark") << QStringLiteral("CanUploadToCloudClipboard");
        QTest::newRow("the text") << QString();
    }
    void aRefusedFormatLeavesNothing() {
        QFETCH(QString, format);
        refused = format.isEmpty() ? CF_UNICODETEXT : Format(qUtf16Printable(format));
        placed.clear();
        toolkit::windows::SetClipboardFailureForTesting([](unsigned f) {
            placed.append(f);
            return f == refused;
        });
        QVERIFY_THROWS_EXCEPTION(runtime::Exception,
                                 toolkit::CopySecretText(QStringLiteral("Pa55-word")));
        QVERIFY(!TextOnClipboard());
        QVERIFY(placed.indexOf(CF_UNICODETEXT) == -1 || refused == CF_UNICODETEXT);
    }
};

QTEST_APPLESS_MAIN(TestWindowsClipboard)
#include "test_Clipboard.moc"
