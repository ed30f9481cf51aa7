#include "runtime/Wipe.h"
#include "storage/PasswordList.h"

#include <QtTest>

#include <algorithm>
#include <string>

namespace {

// What the list let go of: for each buffer, whether its used bytes were all
// zero by then.
QList<bool> releasedWiped;

void RecordRelease(const char *bytes, std::size_t used) {
    releasedWiped.append(std::all_of(bytes, bytes + used, [](char b) { return b == 0; }));
}

} // namespace

class TestPasswordList : public QObject {
    Q_OBJECT

private slots:
    void keepsEntriesInOrder_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("ascii") << QStringList{QStringLiteral("a"), QStringLiteral("#b\\\"c"),
                                              QStringLiteral("7")};
        QTest::newRow("empty entries") << QStringList{QString(), QStringLiteral("x"), QString()};
        QTest::newRow("other text")
            << QStringList{QStringLiteral("ソルテナ"), QStringLiteral("é"), QStringLiteral("z")};
        QStringList many;
        for (int i = 0; i < 5000; ++i)
            many << QString::number(i).repeated(i % 7);
        QTest::newRow("many") << many;
    }
    void keepsEntriesInOrder() {
        QFETCH(QStringList, entries);
        TPasswordList list;
        for (const QString &entry : entries)
            list.Append(entry);
        QCOMPARE(list.Count(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(list.At(i), entries[i]);
            QCOMPARE(list.Utf8At(i), entries[i].toUtf8());
        }
    }

    // Passwords stay in memory no longer than the list needs them: a buffer
    // that growing leaves behind, and the list's own when it is destroyed,
    // are wiped before they are freed; Clear wipes the room it keeps.
    void wipesWhatItLetsGo() {
        releasedWiped.clear();
        TPasswordList::SetReleaseHookForTesting(RecordRelease);
        {
            TPasswordList list;
            for (int i = 0; i < 3000; ++i)
                list.AppendAscii("Secret-password-0123456789");
            QVERIFY(releasedWiped.size() >= 2); // it grew
            const QByteArrayView kept = list.Utf8At(0);
            list.Clear();
            QVERIFY(std::all_of(kept.begin(), kept.end(), [](char b) { return b == 0; }));
            list.Append(u"again");
        }
        TPasswordList::SetReleaseHookForTesting(nullptr);
        QVERIFY(!releasedWiped.isEmpty());
        QVERIFY2(!releasedWiped.contains(false), "a buffer was freed with passwords in it");
    }

    void wipeOnExitClearsTheWholeBuffer() {
        std::string text(100, 'x');
        text.resize(10);
        { const runtime::TWipeOnExit wipe(text); }
        QVERIFY(
            std::all_of(text.data(), text.data() + text.capacity(), [](char b) { return b == 0; }));
    }

    void clearEmptiesTheList() {
        TPasswordList list;
        list.Append(u"first");
        list.Append(u"second");
        list.Clear();
        QCOMPARE(list.Count(), 0);
        list.Append(u"third");
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.At(0), QStringLiteral("third"));
    }
};

QTEST_GUILESS_MAIN(TestPasswordList)
#include "test_PasswordList.moc"
