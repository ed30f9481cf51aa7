#include "runtime/SaveFile.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using runtime::SaveFileAtomically;

class TestSaveFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("list.txt")); }
    QStringList Entries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
    }

    void createsAndReplaces() {
        QVERIFY(SaveFileAtomically(Path(), "a much longer old content\r\n"));
        QVERIFY(SaveFileAtomically(Path(), "a\r\nb\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("a\r\nb\r\n"));
        QVERIFY(SaveFileAtomically(Path(), ""));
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
        QVERIFY(!SaveFileAtomically(dir_.filePath(QStringLiteral("missing/list.txt")), "a\r\n"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("list.txt")));
        QVERIFY(!SaveFileAtomically(Path(), "a\r\n"));
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
        QCOMPARE(Entries(), (QStringList{QStringLiteral("list.txt"), QStringLiteral("plain")}));
    }

    // Each kind of folder and file, as a user without root's rights: a
    // file the user may write is written even in a folder where no new file
    // may be made (in place), and nothing else changes.
    void permissions_data() {
        QTest::addColumn<int>("fileMode"); // -1: no file
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new file, folder writable") << -1 << 0777 << true;
        QTest::newRow("new file, folder not writable") << -1 << 0555 << false;
        QTest::newRow("writable file, folder not writable") << 0666 << 0555 << true;
        QTest::newRow("read-only file, folder writable") << 0444 << 0777 << false;
        QTest::newRow("read-only file, folder not writable") << 0444 << 0555 << false;
    }
    void permissions() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, saved);
        const QByteArray old("an older and longer list\r\n");
        if (fileMode >= 0) {
            WriteAll(Path(), old);
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), mode_t(fileMode)) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), mode_t(folderMode)) == 0);
        const QString path = Path();
        const std::optional<int> result =
            RunInChild(true, [&] { return SaveFileAtomically(path, "new\r\n", 0600) ? 0 : 1; });
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, saved ? 0 : 1);
        if (fileMode >= 0 || saved)
            QCOMPARE(ReadAll(Path()), saved ? QByteArray("new\r\n") : old);
        QCOMPARE(Entries(),
                 fileMode >= 0 || saved ? QStringList{QStringLiteral("list.txt")} : QStringList());
    }

    // A new list is the user's alone, from the first byte; a list saved over
    // keeps the file's mode.
    void modes_data() {
        QTest::addColumn<int>("existingMode"); // -1: a new file
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("new list") << -1 << 0600;
        QTest::newRow("over a shared list") << 0644 << 0644;
        QTest::newRow("over a group list") << 0640 << 0640;
    }
    void modes() {
        QFETCH(int, existingMode);
        QFETCH(int, expectedMode);
        if (existingMode >= 0) {
            WriteAll(Path(), "old\r\n");
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), mode_t(existingMode)) == 0);
        }
        static QList<int> temporaryModes;
        temporaryModes.clear();
        runtime::SetSyncForTesting([](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                temporaryModes.append(int(st.st_mode & 07777));
            return ::fsync(fd);
        });
        const mode_t oldMask = ::umask(0);
        const bool saved = SaveFileAtomically(Path(), "secret\r\n", 0600);
        ::umask(oldMask);
        runtime::SetSyncForTesting(nullptr);
        QVERIFY(saved);
        QCOMPARE(temporaryModes, QList<int>{0600}); // while the passwords were written
        QCOMPARE(int(QFileInfo(Path()).permissions() & 0x7777) != 0, true);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(Path()).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), expectedMode);
    }

    // A failed sync is a failed save: the old file stays, no temporary file.
    void failedSyncFails_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("replacement") << true;
        QTest::newRow("in place") << false;
    }
    void failedSyncFails() {
        QFETCH(bool, folderWritable);
        if (!folderWritable) {
            WriteAll(Path(), "old\r\n");
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), 0666) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), folderWritable ? 0777 : 0555) ==
                0);
        const QString path = Path();
        const std::optional<int> result = RunInChild(true, [&] {
            // The user's own file, where the folder allows one.
            if (folderWritable && !SaveFileAtomically(path, "old\r\n"))
                return 2;
            runtime::SetSyncForTesting([](int) {
                errno = EIO;
                return -1;
            });
            return SaveFileAtomically(path, "new\r\n") ? 1 : 0;
        });
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, 0);
        if (folderWritable)
            QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // Temporary files that killed saves or stores left (on a file system
    // without unnamed temporary files) go with the next save into the
    // folder; a fresh one may belong to a save still running, and other
    // names are not the program's.
    void staleTemporariesGo() {
        const QStringList names = {QStringLiteral(".list.txt.sortena-Ab3xY9"),
                                   QStringLiteral(".sortena.ini.sortena-Zz0aa1"),
                                   QStringLiteral(".list.txt.sortena-fresh1"),
                                   QStringLiteral(".list.txt.sortena-short"),
                                   QStringLiteral("list.txt.Ab3xY9")};
        for (const QString &name : names)
            WriteAll(dir_.filePath(name), "passwords\r\n");
        const timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
        for (const QString &name : names)
            if (name != QStringLiteral(".list.txt.sortena-fresh1"))
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(dir_.filePath(name)).constData(),
                                    old, 0) == 0);
        QVERIFY(SaveFileAtomically(Path(), "a\r\n"));
        QStringList expected = names.mid(2);
        expected << QStringLiteral("list.txt");
        expected.sort();
        QStringList entries = Entries();
        entries.sort();
        QCOMPARE(entries, expected);
    }

    // Root saving over a user's file leaves it the user's.
    void ownerKept() {
        if (::geteuid() != 0)
            QSKIP("only root can save over another user's file");
        WriteAll(Path(), "old\r\n");
        QVERIFY(::chown(QFile::encodeName(Path()).constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(Path()).constData(), 0640) == 0);
        QVERIFY(SaveFileAtomically(Path(), "new\r\n"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(Path()).constData(), &st) == 0);
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, gid_t(kNobody));
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(ReadAll(Path()), QByteArray("new\r\n"));
    }

    // Only a regular file is read or written: a pipe neither blocks nor is
    // written, a device is neither read nor written.
    void specialFiles_data() { SpecialFileData(); }
    void specialFiles() {
        QFETCH(QString, kind);
        QVERIFY(MakeSpecialFile(kind, Path()));
        QVERIFY(!runtime::ReadRegularFile(runtime::TFilePlace::FromPath(Path())));
        QVERIFY(!SaveFileAtomically(Path(), "a\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // A folder whose name is not valid UTF-8 (a Shift_JIS name from a
    // Windows archive) is reached by its bytes.
    void folderNamedInShiftJis() {
        const QByteArray folder = QFile::encodeName(dir_.path()) + "/\x83\x5c\x83\x8b";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const auto place = runtime::TFilePlace::FromNativePath(folder + "/list.txt");
        QVERIFY(runtime::WriteFileContent(place, "a\r\n", 0600));
        QVERIFY(runtime::WriteFileContent(place, "b\r\n", 0600));
        QCOMPARE(runtime::ReadRegularFile(place), std::optional<QByteArray>("b\r\n"));
        // Qt's own file classes cannot name it to remove it.
        QVERIFY(::unlink((folder + "/list.txt").constData()) == 0);
        QVERIFY(::rmdir(folder.constData()) == 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_SaveFile.moc"
