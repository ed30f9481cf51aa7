/*
 * Checks that SaveFileAtomically either replaces the whole content of a file or reports false and
 * leaves things as they were. Each test saves to list.txt in a temporary folder that init makes
 * anew, then compares the content and the folder's listing, where a leftover temporary file would
 * show. A write cut short is forced with a file size limit, and a folder without write access is
 * tried from a child process without privileges.
 */
#include "platform/SaveFile.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QtTest>

#include <sys/stat.h>

using platform::SaveFileAtomically;

class TestSaveFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("list.txt")); }
    QStringList Entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // The folder is made again under the same path, so dir_ stays usable.
    void init() {
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
    }

    // A long content is followed by a shorter one, so old bytes left at the end would be noticed.
    void createsAndReplaces() {
        QVERIFY(SaveFileAtomically(Path(), "a much longer old content\r\n"));
        QVERIFY(SaveFileAtomically(Path(), "a\r\nb\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("a\r\nb\r\n"));
        QVERIFY(SaveFileAtomically(Path(), ""));
        // A missing file has size 0 too; the listing below shows that it exists.
        QCOMPARE(QFileInfo(Path()).size(), 0);
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // The disk fills while the new content is written: the write is cut
    // short by a single byte, and the old file must stay as it was.
    void fullDiskLeavesTheOldFile_data() {
        QTest::addColumn<int>("newSize");
        QTest::newRow("small") << 200;
        QTest::newRow("larger than an I/O buffer") << 100000;
    }
    void fullDiskLeavesTheOldFile() {
        QFETCH(int, newSize);
        WriteAll(Path(), "old\r\n");
        const QByteArray content(newSize, 'x');
        bool saved = true;
        {
            // With 200 bytes the limit is 199, so the last byte alone does not fit.
            TFileSizeLimit limit(newSize - 1);
            saved = SaveFileAtomically(Path(), content);
        }
        QVERIFY(!saved);
        QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    void badTargets() {
        WriteAll(dir_.filePath(QStringLiteral("plain")), "x");
        QVERIFY(!SaveFileAtomically(dir_.filePath(QStringLiteral("plain/list.txt")), "a\r\n"));
        // A missing folder is not created on the way; the listing at the end would show it.
        QVERIFY(!SaveFileAtomically(dir_.filePath(QStringLiteral("missing/list.txt")), "a\r\n"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("list.txt")));
        QVERIFY(!SaveFileAtomically(Path(), "a\r\n"));
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
        QCOMPARE(Entries(), (QStringList{QStringLiteral("list.txt"), QStringLiteral("plain")}));
    }

    void folderWithoutWriteAccess() {
        WriteAll(Path(), "old\r\n");
        // Nobody may write the folder, its owner included.
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0555) == 0);
        const QString path = Path();
        const std::optional<int> result =
            RunInChild(true, [&] { return SaveFileAtomically(path, "new\r\n") ? 1 : 0; });
        // Restored before any check can leave the function, so that init can remove the folder.
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, 0);
        QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_SaveFile.moc"
