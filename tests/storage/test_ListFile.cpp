// The saved list: every entry followed by CR LF, written a piece at a time.
#include "storage/ListFile.h"
#include "support/FileAccess.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QtTest>

class TestListFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Lists from none to several pieces' worth, appended whole or in parts:
    // every entry once, in order, and nothing else.
    void entriesInOrder_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("parts");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("one entry") << 1 << 1;
        QTest::newRow("several pieces") << 3000 << 1;
        QTest::newRow("several pieces in three parts") << 3000 << 3;
    }
    void entriesInOrder() {
        QFETCH(int, entries);
        QFETCH(int, parts);
        const QString path = dir_.filePath(QStringLiteral("list.txt"));
        QByteArray expected;
        TListFile file(runtime::TFilePath::FromPath(path));
        TPasswordList list;
        for (int i = 0; i < entries; ++i) {
            // Entries of many lengths, so that pieces end anywhere.
            const QByteArray entry = QByteArray::number(i).repeated(1 + i % 40);
            list.AppendAscii(std::string_view(entry.constData(), std::size_t(entry.size())));
            expected += entry + "\r\n";
            if (parts > 1 && (i + 1) % (entries / parts) == 0) {
                QVERIFY(file.Append(list));
                list.Clear();
            }
        }
        QVERIFY(file.Append(list));
        QVERIFY(file.Commit());
        QCOMPARE(ReadAll(path), expected);
        const TPrivacy privacy = PrivacyOf(path);
        QVERIFY(privacy.known);
        QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
    }

    // A path that cannot take the file: the save fails and nothing is made.
    void failedSaveLeavesNothing() {
        TPasswordList list;
        list.AppendAscii("secret");
        WriteAll(dir_.filePath(QStringLiteral("plain")), "x");
        QVERIFY(!SaveList(
            list, runtime::TFilePath::FromPath(dir_.filePath(QStringLiteral("plain/list.txt")))));
        QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestListFile)
#include "test_ListFile.moc"
