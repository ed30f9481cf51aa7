/*
 * Checks TPasswordList against a plain QStringList: entries appended in turn must come back by
 * index, both as text and as UTF-8, and a cleared list must start again at index 0.
 */
#include "PasswordList.h"

#include <QtTest>

class TestPasswordList : public QObject {
    Q_OBJECT

private slots:
    void keepsEntriesInOrder_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("ascii") << QStringList{QStringLiteral("a"), QStringLiteral("#b\\\"c"),
                                              QStringLiteral("7")};
        // Empty entries at both ends show that an entry without characters still takes up an
        // index. QString() is null, but compares equal to an empty string.
        QTest::newRow("empty entries") << QStringList{QString(), QStringLiteral("x"), QString()};
        QTest::newRow("other text")
            << QStringList{QStringLiteral("ソルテナ"), QStringLiteral("é"), QStringLiteral("z")};
        QStringList many;
        // Lengths run from 0 to 24 characters: 14 gives an empty entry, 13 gives "13" six times.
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
