#include "runtime/FileWriter.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/NonRegularFiles.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <limits>
#include <random>

using runtime::TWriteRules;
using runtime::WriteFileContent;

namespace {

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

struct stat StatOf(const QString &path) {
    struct stat st {};
    ::lstat(Native(path).constData(), &st);
    return st;
}

int ModeOf(const QString &path) {
    return int(StatOf(path).st_mode & 07777);
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: the owner
// rw, the named user `user` rw, the group r, the mask rw, others nothing.
QByteArray AclGranting(uid_t user) {
    QByteArray acl;
    auto add32 = [&acl](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        add32(id);
    };
    add32(2); // version
    entry(0x01, 6, quint32(-1));
    entry(0x02, 6, quint32(user));
    entry(0x04, 4, quint32(-1));
    entry(0x10, 6, quint32(-1));
    entry(0x20, 0, quint32(-1));
    return acl;
}

// The files inside `folder` that the process holds open, an unnamed
// temporary file among them.
QStringList HeldInside(const QString &folder) {
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(Native(fds.filePath(fd)).constData(), target, sizeof target);
        const QString path = n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
        if (path.startsWith(inside))
            held << path;
    }
    return held;
}

QByteArray Attribute(const QString &path, const char *name) {
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(Native(path).constData(), name, value.data(), value.size());
    return n < 0 ? QByteArray() : value.first(n);
}

} // namespace

class TestFileWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("list.txt")); }
    QStringList Entries(const QString &folder = {}) const {
        return QDir(folder.isEmpty() ? dir_.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // A second name for the file, so that it is written directly.
    void SecondName(const QString &path) {
        QVERIFY(::link(Native(path).constData(), Native(path + QStringLiteral(".2")).constData()) ==
                0);
    }

    // Lists of random lines (8 to 128 characters, CR LF), an old one in a
    // file that is written directly (the user's own private file in a
    // folder the user may not write; as root, the user nobody's), and a
    // new one a quarter shorter.
    struct TListWrittenDirectly {
        QByteArray old;
        QByteArray next;
        QSet<QByteArray> lines; // of both, and the empty line
        QString path;
        // Whether each line of the file is a whole line of either list or
        // empty; else where the first other line starts.
        std::optional<qsizetype> FirstCutLine(const QByteArray &content) const {
            qsizetype at = 0;
            for (const QByteArray &piece : content.split('\n')) {
                if (!lines.contains(piece.endsWith('\r') ? piece.chopped(1) : piece))
                    return at;
                at += piece.size() + 1;
            }
            return std::nullopt;
        }
    };
    void MakeListWrittenDirectly(qsizetype bytes, TListWrittenDirectly &list) {
        std::mt19937 random(20261215);
        auto make = [&](qsizetype size) {
            QByteArray text;
            while (text.size() < size) {
                const int length = 8 + int(random() % 121);
                for (int i = 0; i < length; ++i)
                    text += char('!' + random() % 94);
                text += "\r\n";
            }
            return text;
        };
        list.old = make(bytes);
        list.next = make(bytes * 3 / 4);
        list.lines = {QByteArray()};
        for (const QByteArray &text : {list.old, list.next})
            for (const QByteArray &line : text.split('\n'))
                list.lines.insert(line.endsWith('\r') ? line.chopped(1) : line);
        const QString folder = dir_.filePath(QStringLiteral("lists"));
        QVERIFY(QDir().mkdir(folder));
        list.path = folder + QStringLiteral("/list.txt");
        WriteAll(list.path, list.old);
        QVERIFY(::chmod(Native(list.path).constData(), 0600) == 0);
        if (::geteuid() == 0) {
            QVERIFY(::chown(Native(list.path).constData(), kNobody, kNobody) == 0);
            QVERIFY(::chmod(Native(dir_.path()).constData(), 0755) == 0);
        }
        QVERIFY(::chmod(Native(folder).constData(), 0555) == 0);
    }
    static bool BecomeTheListsUser() { return ::getuid() != 0 || BecomeUser(kNobody); }

private slots:
    void init() {
        // Folders a test left unwritable (as an ordinary user, nothing in
        // them could be removed otherwise).
        ::chmod(Native(dir_.path()).constData(), 0700);
        QDirIterator folders(dir_.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        while (folders.hasNext())
            ::chmod(Native(folders.next()).constData(), 0700);
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
        runtime::SetSyncForTesting(nullptr);
        runtime::SetDirectWriteStepForTesting(nullptr);
    }

    // A direct write that fails and whose old bytes cannot be confirmed
    // back either (every sync fails) says so; an ordinary failure does not.
    void failedRestoreIsReported() {
        const QByteArray old("old content\r\n");
        WriteAll(Path(), old);
        // A second name: the file is written directly.
        QVERIFY(::link(Native(Path()).constData(),
                       Native(Path() + QStringLiteral(".2")).constData()) == 0);
        runtime::SetSyncForTesting([](int) {
            errno = EIO;
            return -1;
        });
        runtime::TFileWriter damaged(runtime::TFilePath::FromPath(Path()), {});
        QVERIFY(!damaged.Commit("new content, longer than the old\r\n"));
        QVERIFY(damaged.Damaged());
        runtime::SetSyncForTesting(nullptr);

        runtime::TFileWriter refused(
            runtime::TFilePath::FromPath(dir_.filePath(QStringLiteral("missing/list.txt"))), {});
        QVERIFY(!refused.Commit("x"));
        QVERIFY(!refused.Damaged());
    }

    void createsAndReplaces() {
        QVERIFY(WriteFileContent(Path(), "a much longer old content\r\n"));
        QVERIFY(WriteFileContent(Path(), "a\r\nb\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("a\r\nb\r\n"));
        QVERIFY(WriteFileContent(Path(), ""));
        QCOMPARE(QFileInfo(Path()).size(), 0);
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // A content written a piece at a time: nothing changes before Commit,
    // a writer given up leaves the earlier file and nothing else, and the
    // pieces end up in order, replaced or (with a second name) written directly.
    void streamedInPieces_data() {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("commit");
        QTest::newRow("replaced") << false << true;
        QTest::newRow("direct write") << true << true;
        QTest::newRow("replaced, given up") << false << false;
        QTest::newRow("direct write, given up") << true << false;
    }
    void streamedInPieces() {
        QFETCH(bool, direct);
        QFETCH(bool, commit);
        WriteAll(Path(), "old\r\n");
        if (direct)
            SecondName(Path());
        const QStringList before = Entries();
        QByteArray expected;
        {
            runtime::TFileWriter writer(runtime::TFilePath::FromPath(Path()),
                                        TWriteRules::Private("\r\n"));
            for (int i = 0; i < 3000; ++i) {
                const QByteArray piece = QByteArray(i % 97 + 1, char('a' + i % 26)) + "\r\n";
                QVERIFY(writer.Write(piece));
                expected += piece;
            }
            QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
            if (commit)
                QVERIFY(writer.Commit());
        }
        QCOMPARE(ReadAll(Path()), commit ? expected : QByteArray("old\r\n"));
        QCOMPARE(Entries(), before);
        if (commit)
            QCOMPARE(ModeOf(Path()), 0600);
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
            saved = WriteFileContent(Path(), content);
        }
        QVERIFY(!saved);
        QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // A replacement that fails is given up at once, while its writer is
    // still there: no name of it in the folder, nothing of it held open.
    void failedReplacementIsGivenUpAtOnce_data() {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("a piece cannot be written") << false;
        QTest::newRow("the commit's sync fails") << true;
    }
    void failedReplacementIsGivenUpAtOnce() {
        QFETCH(bool, atCommit);
        WriteAll(Path(), "old\r\n");
        runtime::TFileWriter writer(runtime::TFilePath::FromPath(Path()), {});
        QVERIFY(writer.Write("new\r\n"));
        QCOMPARE(HeldInside(dir_.path()).size(), 1); // the replacement under way
        if (atCommit) {
            runtime::SetSyncForTesting([](int) {
                errno = EIO;
                return -1;
            });
            QVERIFY(!writer.Commit());
        } else {
            const TFileSizeLimit limit(100);
            QVERIFY(!writer.Write(QByteArray(200, 'x')));
        }
        QCOMPARE(writer.Error(), atCommit ? EIO : EFBIG);
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
        QCOMPARE(HeldInside(dir_.path()), QStringList());
        QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
    }

    // Written directly (the file has a second name), every way the write
    // can fail leaves the old file byte for byte: no room on the disk, a
    // file size limit, a failed sync before or after the file is cut.
    void directWriteFailureLeavesTheOldFile_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("newSize");
        QTest::newRow("full disk, growing") << QStringLiteral("disk") << 6000;
        QTest::newRow("file size limit, growing") << QStringLiteral("limit") << 6000;
        QTest::newRow("failed sync, growing") << QStringLiteral("sync 1") << 6000;
        QTest::newRow("failed sync, shrinking") << QStringLiteral("sync 1") << 100;
        QTest::newRow("failed sync after the cut") << QStringLiteral("sync 2") << 100;
        // The padded write reaches the old size, which the limit is below.
        QTest::newRow("file size limit below the old size, shrinking")
            << QStringLiteral("limit below") << 100;
    }
    void directWriteFailureLeavesTheOldFile() {
        QFETCH(QString, failure);
        QFETCH(int, newSize);
        const QByteArray old = OldSettings();
        const QByteArray content(newSize, 'n');
        static int syncs = 0;
        static int failingSync = 0;
        auto attempt = [&](const QString &folder) {
            const QString path = folder + QStringLiteral("/sortena.ini");
            WriteAll(path, old);
            SecondName(path);
            if (failure == QLatin1String("disk")) {
                // Fills the disk but for a few bytes.
                QFile filler(folder + QStringLiteral("/filler"));
                if (!filler.open(QIODevice::WriteOnly))
                    return 3;
                const QByteArray block(4096, 'f');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            syncs = 0;
            failingSync = failure.startsWith(QLatin1String("sync")) ? failure.sliced(5).toInt() : 0;
            runtime::SetSyncForTesting([](int fd) {
                if (++syncs == failingSync) {
                    errno = EIO;
                    return -1;
                }
                return ::fsync(fd);
            });
            bool saved = false;
            bool damaged = false;
            {
                std::optional<TFileSizeLimit> limit;
                if (failure == QLatin1String("limit"))
                    limit.emplace(rlim_t(old.size() + 10));
                if (failure == QLatin1String("limit below"))
                    limit.emplace(rlim_t(old.size() - 10));
                runtime::TFileWriter writer(runtime::TFilePath::FromPath(path), {});
                saved = writer.Commit(content);
                damaged = writer.Damaged();
            }
            runtime::SetSyncForTesting(nullptr);
            if (saved)
                return 1;
            // Failed cleanly: the old bytes went back, or were never touched.
            if (damaged)
                return 5;
            if (ReadAll(path) != old || ReadAll(path + QStringLiteral(".2")) != old)
                return 2;
            QFile::remove(folder + QStringLiteral("/filler"));
            return Entries(folder) == QStringList{QStringLiteral("sortena.ini"),
                                                  QStringLiteral("sortena.ini.2")}
                       ? 0
                       : 4;
        };
        if (failure == QLatin1String("disk")) {
            const std::optional<int> result =
                RunOnSmallDisk(64 * 1024, [&](const std::string &folder) {
                    return attempt(QString::fromStdString(folder));
                });
            if (!result)
                QSKIP("No disk of its own can be mounted here (no mount or user namespace)");
            QCOMPARE(*result, 0);
        } else {
            QCOMPARE(attempt(dir_.path()), 0);
        }
    }

    // A private save over a file that others may read (with a second name)
    // that fails leaves the file's mode as it was, as well as its bytes.
    void failedPrivateSaveKeepsTheMode_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("file size limit") << QStringLiteral("limit");
        QTest::newRow("failed sync") << QStringLiteral("sync");
    }
    void failedPrivateSaveKeepsTheMode() {
        QFETCH(QString, failure);
        const QByteArray old = OldSettings();
        WriteAll(Path(), old);
        SecondName(Path());
        QVERIFY(::chmod(Native(Path()).constData(), 0644) == 0);
        if (failure == QLatin1String("sync"))
            runtime::SetSyncForTesting([](int fd) {
                // The data's sync fails, the restore's succeeds.
                static int calls = 0;
                return ++calls % 2 == 1 ? (errno = EIO, -1) : ::fsync(fd);
            });
        bool saved = true;
        {
            std::optional<TFileSizeLimit> limit;
            if (failure == QLatin1String("limit"))
                limit.emplace(rlim_t(old.size() + 10));
            saved = WriteFileContent(Path(), QByteArray(6000, 'n'), TWriteRules::Private("\r\n"));
        }
        runtime::SetSyncForTesting(nullptr);
        QVERIFY(!saved);
        QCOMPARE(ReadAll(Path()), old);
        QCOMPARE(ModeOf(Path()), 0644);
    }

    // A list saved over a file that a reader opened before: the reader's
    // descriptor never reads a password. A second name of the user's own is
    // split off and keeps the old list.
    void readerOpenedBeforeReadsNoPassword() {
        const QByteArray old("the old list\r\n");
        WriteAll(Path(), old);
        QVERIFY(::chmod(Native(Path()).constData(), 0644) == 0);
        SecondName(Path());
        QFile reader(Path());
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(WriteFileContent(Path(), "secret\r\n", TWriteRules::Private("\r\n")));
        QCOMPARE(ReadAll(Path()), QByteArray("secret\r\n"));
        QCOMPARE(ModeOf(Path()), 0600);
        QCOMPARE(reader.readAll(), old);
        QCOMPARE(ReadAll(Path() + QStringLiteral(".2")), old);
        QCOMPARE(ModeOf(Path() + QStringLiteral(".2")), 0644);
    }

    // In a sticky folder that every user may write, a file with a second
    // name (which another user may have made) is replaced, never written
    // directly: the other name keeps the old bytes. As two users, the link
    // is planted by the other (which the kernel allows only with
    // fs.protected_hardlinks=0, set for the test and put back).
    void secondNameInASharedFolderIsReplaced_data() {
        QTest::addColumn<bool>("planted");
        QTest::newRow("the user's own second name") << false;
        QTest::newRow("another user's link to the user's file") << true;
    }
    void secondNameInASharedFolderIsReplaced() {
        QFETCH(bool, planted);
        const QString shared = dir_.filePath(QStringLiteral("shared"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("shared")));
        QVERIFY(::chmod(Native(shared).constData(), 01777) == 0);
        const QString path = shared + QStringLiteral("/daily.txt");
        const QString vault = dir_.filePath(QStringLiteral("vault"));
        WriteAll(vault, "old\r\n");
        if (!planted) {
            QVERIFY(::link(Native(vault).constData(), Native(path).constData()) == 0);
            QVERIFY(WriteFileContent(path, "secret\r\n", TWriteRules::Private("\r\n")));
        } else {
            if (::geteuid() != 0)
                QSKIP("Only root can act as two users");
            QFile sysctl(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
            if (!sysctl.open(QIODevice::ReadWrite))
                QSKIP("fs.protected_hardlinks cannot be changed here");
            const QByteArray before = sysctl.readAll().trimmed();
            auto setSysctl = [&](const QByteArray &value) {
                sysctl.seek(0);
                return sysctl.write(value + '\n') > 0 && sysctl.flush();
            };
            QVERIFY(::chmod(Native(dir_.path()).constData(), 0755) == 0);
            QVERIFY(::chown(Native(vault).constData(), kNobody, kNobody) == 0);
            QVERIFY(::chmod(Native(vault).constData(), 0600) == 0);
            QVERIFY(setSysctl("0"));
            // The other user plants the link; the user then saves over it.
            const std::optional<int> linked = RunInChild(false, [&] {
                return BecomeUser(kOtherUser) &&
                               ::link(Native(vault).constData(), Native(path).constData()) == 0
                           ? 0
                           : 1;
            });
            QVERIFY(setSysctl(before));
            QCOMPARE(linked, std::optional<int>(0));
            QCOMPARE(StatOf(path).st_nlink, nlink_t(2));
            const std::optional<int> saved = RunInChild(true, [&] {
                return WriteFileContent(path, "secret\r\n", TWriteRules::Private("\r\n")) ? 0 : 1;
            });
            QCOMPARE(saved, std::optional<int>(0));
        }
        QCOMPARE(ReadAll(path), QByteArray("secret\r\n"));
        QCOMPARE(ReadAll(vault), QByteArray("old\r\n"));
        QCOMPARE(ModeOf(path), 0600);
    }

    // A kill at any step of a direct write (before each of its system
    // calls) leaves the file reading as the old content or the new one: a
    // shorter one padded with line breaks until the file is cut.
    void killAtEveryStepOfADirectWrite_data() {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("growing") << QByteArray("a\r\nb\r\n") << QByteArray("c\r\nd\r\ne\r\nf\r\n");
        QTest::newRow("shrinking")
            << QByteArray("old1\r\nold2\r\nold3\r\n") << QByteArray("new\r\n");
    }
    void killAtEveryStepOfADirectWrite() {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, content);
        const QString path = Path();
        WriteAll(path, old);
        SecondName(path);
        // As lines: line breaks at the end make no entries.
        auto reads = [](QByteArray bytes) {
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            return bytes;
        };
        QSet<QByteArray> seen;
        const std::optional<int> kills = KillAtEveryStep(
            runtime::SetDirectWriteStepForTesting,
            [&] { return WriteFileContent(path, content) ? 0 : 1; },
            [&](bool) {
                const QByteArray now = reads(ReadAll(path));
                seen.insert(now);
                const bool ok = now == reads(old) || now == reads(content);
                if (!ok)
                    qWarning("the file reads as %s", now.toHex().constData());
                WriteAll(path, old); // for the next run
                return ok;
            });
        QVERIFY(kills.has_value());
        QVERIFY(*kills >= 4);
        QVERIFY(seen.contains(reads(content)));
    }

    // A list written directly a few lines at a time and killed between any
    // two of its writes: every line in the file is a whole line of the new
    // list, of the old one, or empty.
    void killBetweenAnyTwoWritesOfAList() {
        TListWrittenDirectly list;
        MakeListWrittenDirectly(64 * 1024, list);
        if (QTest::currentTestFailed())
            return;
        QSet<QByteArray> seen;
        const std::optional<int> kills = KillAtEveryStep(
            runtime::SetDirectWriteStepForTesting,
            [&] {
                return BecomeTheListsUser() &&
                               WriteFileContent(list.path, list.next, TWriteRules::Private("\r\n"))
                           ? 0
                           : 1;
            },
            [&](bool) {
                const QByteArray now = ReadAll(list.path);
                seen.insert(now);
                const std::optional<qsizetype> cut = list.FirstCutLine(now);
                if (cut)
                    qWarning("a line cut at %lld", qlonglong(*cut));
                WriteAll(list.path, list.old);
                return !cut.has_value();
            });
        QVERIFY(kills.has_value());
        // A write for each page at least, each leaving something else.
        QVERIFY2(*kills >= list.next.size() / 4096, qPrintable(QString::number(*kills)));
        QVERIFY(seen.size() >= list.next.size() / 4096);
    }

    // The same ended by a signal at a random moment of its write, 500 times
    // (200 for SIGTERM). SIGTERM waits for the write: the file is the old
    // list or the new. SIGKILL, which nothing holds back, can cut a line
    // only where it crosses from one page of the file into the next (or the
    // old line written over there), in the moment its write crosses over.
    void killDuringAListWrittenDirectly_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("defaultRounds");
        QTest::newRow("SIGKILL") << int(SIGKILL) << 500;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 200;
    }
    void killDuringAListWrittenDirectly() {
        QFETCH(int, signal);
        QFETCH(int, defaultRounds);
        const qsizetype bytes = qEnvironmentVariableIsSet("SORTENA_KILL_LIST_BYTES")
                                    ? qEnvironmentVariableIntValue("SORTENA_KILL_LIST_BYTES")
                                    : 1 << 20;
        const int rounds = qEnvironmentVariableIsSet("SORTENA_KILLS")
                               ? qEnvironmentVariableIntValue("SORTENA_KILLS")
                               : defaultRounds;
        constexpr qsizetype kPage = 4096;
        TListWrittenDirectly list;
        MakeListWrittenDirectly(bytes, list);
        if (QTest::currentTestFailed())
            return;

        // A writer that says when its write begins, and gets the signal
        // some microseconds later (at most as long as the rest of a save
        // takes from there).
        static int readyFd = -1;
        qint64 writeUs = 0; // from the write's beginning to the writer's end
        auto write = [&](int delayUs) -> std::optional<bool> {
            // A pipe of each round's own: a child that ends before its write
            // begins closes it, and the wait for it ends.
            int ready[2];
            if (::pipe(ready) != 0)
                return std::nullopt;
            readyFd = ready[1];
            const pid_t pid = fork();
            if (pid == 0) {
                if (!BecomeTheListsUser())
                    _exit(3);
                runtime::SetDirectWriteStepForTesting([](const char *step) {
                    if (std::strcmp(step, "write") == 0)
                        (void)!::write(readyFd, "w", 1);
                });
                _exit(WriteFileContent(list.path, list.next, TWriteRules::Private("\r\n")) ? 0 : 1);
            }
            ::close(ready[1]);
            char byte = 0;
            const bool began = pid > 0 && ::read(ready[0], &byte, 1) == 1;
            ::close(ready[0]);
            if (!began) {
                if (pid > 0)
                    ::waitpid(pid, nullptr, 0);
                return std::nullopt;
            }
            QElapsedTimer sinceBegun;
            sinceBegun.start();
            if (delayUs >= 0) {
                const timespec pause{0, long(delayUs) * 1000};
                ::nanosleep(&pause, nullptr);
                ::kill(pid, signal);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            writeUs = sinceBegun.nsecsElapsed() / 1000;
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                return std::nullopt;
            return WIFSIGNALED(status);
        };
        // The shortest of three whole saves.
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            WriteAll(list.path, list.old);
            QCOMPARE(write(-1), std::optional<bool>(false));
            QCOMPARE(ReadAll(list.path), list.next);
            shortest = std::min(shortest, writeUs);
        }
        const int wholeUs = int(std::clamp<qint64>(shortest, 1, 900000));

        std::mt19937 random(signal);
        int signalled = 0; // ended by the signal before the save's end
        int mixed = 0;     // neither the old list nor the new
        int cut = 0;       // a line cut where a page ends
        for (int round = 0; round < rounds; ++round) {
            WriteAll(list.path, list.old);
            const std::optional<bool> ended = write(int(random() % unsigned(wholeUs)));
            QVERIFY(ended.has_value());
            signalled += *ended ? 1 : 0;
            const QByteArray now = ReadAll(list.path);
            if (now == list.old || now == list.next)
                continue;
            ++mixed;
            if (const std::optional<qsizetype> at = list.FirstCutLine(now)) {
                ++cut;
                // The cut line with its line break, or the rest of the file.
                const qsizetype end = now.indexOf('\n', *at);
                const qsizetype length = (end < 0 ? now.size() : end + 1) - *at;
                QVERIFY2(*at % kPage == 0 || *at / kPage != (*at + length) / kPage,
                         qPrintable(QStringLiteral("a line cut within a page at %1").arg(*at)));
            }
        }
        qInfo("%d rounds (a write to its end took %d us): %d ended by the signal, %d left neither "
              "list, %d a line cut where a page ends",
              rounds, wholeUs, signalled, mixed, cut);
        QVERIFY2(signalled > rounds / 10, qPrintable(QString::number(signalled)));
        if (signal != SIGKILL)
            QCOMPARE(mixed, 0);
    }

    void badTargets() {
        WriteAll(dir_.filePath(QStringLiteral("plain")), "x");
        QVERIFY(!WriteFileContent(dir_.filePath(QStringLiteral("plain/list.txt")), "a\r\n"));
        QVERIFY(!WriteFileContent(dir_.filePath(QStringLiteral("missing/list.txt")), "a\r\n"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("list.txt")));
        QVERIFY(!WriteFileContent(Path(), "a\r\n"));
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
        QCOMPARE(Entries(), (QStringList{QStringLiteral("list.txt"), QStringLiteral("plain")}));
    }

    // Each kind of folder and file, as a user without root's rights: a list
    // of passwords is written in a folder where no new file may be made
    // (directly) only into the user's own file that is private already, so that
    // no descriptor opened before reads it; nothing else changes.
    void permissions_data() {
        QTest::addColumn<int>("fileMode"); // -1: no file
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new file, folder writable") << -1 << true << 0777 << true;
        QTest::newRow("new file, folder not writable") << -1 << true << 0555 << false;
        QTest::newRow("own private file, folder not writable") << 0600 << true << 0555 << true;
        QTest::newRow("own file others may read, folder not writable")
            << 0644 << true << 0555 << false;
        QTest::newRow("another's writable file, folder not writable")
            << 0666 << false << 0555 << false;
        QTest::newRow("read-only file, folder writable") << 0444 << true << 0777 << false;
        QTest::newRow("read-only file, folder not writable") << 0444 << true << 0555 << false;
    }
    void permissions() {
        QFETCH(int, fileMode);
        QFETCH(bool, ownFile);
        QFETCH(int, folderMode);
        QFETCH(bool, saved);
        if (!ownFile && ::geteuid() != 0)
            QSKIP("Only root can give a file to another user");
        const QByteArray old("an older and longer list\r\n");
        if (fileMode >= 0) {
            WriteAll(Path(), old);
            QVERIFY(::chmod(Native(Path()).constData(), mode_t(fileMode)) == 0);
            // The child that saves is nobody when the test runs as root.
            if (ownFile && ::geteuid() == 0)
                QVERIFY(::chown(Native(Path()).constData(), kNobody, kNobody) == 0);
        }
        QVERIFY(::chmod(Native(dir_.path()).constData(), mode_t(folderMode)) == 0);
        const QString path = Path();
        const std::optional<int> result = RunInChild(true, [&] {
            return WriteFileContent(path, "new\r\n", TWriteRules::Private("\r\n")) ? 0 : 1;
        });
        QVERIFY(::chmod(Native(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, saved ? 0 : 1);
        if (fileMode >= 0 || saved)
            QCOMPARE(ReadAll(Path()), saved ? QByteArray("new\r\n") : old);
        if (saved || fileMode >= 0)
            QCOMPARE(ModeOf(Path()), saved ? 0600 : fileMode);
        QCOMPARE(Entries(),
                 fileMode >= 0 || saved ? QStringList{QStringLiteral("list.txt")} : QStringList());
    }

    // A list of passwords is the user's alone: a new one from the first
    // byte, one saved over another loses the group's and others' rights,
    // replaced or written directly. Other files keep their mode.
    void modes_data() {
        QTest::addColumn<int>("existingMode"); // -1: a new file
        QTest::addColumn<bool>("privateFile");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("new list") << -1 << true << false << 0600;
        QTest::newRow("over a shared list") << 0644 << true << false << 0600;
        QTest::newRow("over a group list") << 0660 << true << false << 0600;
        QTest::newRow("over a shared list, written directly") << 0644 << true << true << 0600;
        QTest::newRow("over shared settings") << 0644 << false << false << 0644;
    }
    void modes() {
        QFETCH(int, existingMode);
        QFETCH(bool, privateFile);
        QFETCH(bool, direct);
        QFETCH(int, expectedMode);
        if (existingMode >= 0) {
            WriteAll(Path(), "old\r\n");
            QVERIFY(::chmod(Native(Path()).constData(), mode_t(existingMode)) == 0);
            if (direct)
                SecondName(Path());
        }
        static QList<int> modesWhileWritten;
        modesWhileWritten.clear();
        runtime::SetSyncForTesting([](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                modesWhileWritten.append(int(st.st_mode & 07777));
            return ::fsync(fd);
        });
        const mode_t oldMask = ::umask(0);
        const bool saved = WriteFileContent(
            Path(), "secret\r\n", privateFile ? TWriteRules::Private("\r\n") : TWriteRules{});
        ::umask(oldMask);
        runtime::SetSyncForTesting(nullptr);
        QVERIFY(saved);
        if (privateFile) // while the passwords were written
            QCOMPARE(modesWhileWritten, QList<int>{0600});
        QCOMPARE(ModeOf(Path()), expectedMode);
    }

    // A failed sync is a failed save: the old file stays, no temporary file.
    void failedSyncFails_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("replacement") << true;
        QTest::newRow("direct write") << false;
    }
    void failedSyncFails() {
        QFETCH(bool, folderWritable);
        if (!folderWritable) {
            WriteAll(Path(), "old\r\n");
            QVERIFY(::chmod(Native(Path()).constData(), 0666) == 0);
        }
        QVERIFY(::chmod(Native(dir_.path()).constData(), folderWritable ? 0777 : 0555) == 0);
        const QString path = Path();
        const std::optional<int> result = RunInChild(true, [&] {
            // The user's own file, where the folder allows one.
            if (folderWritable && !WriteFileContent(path, "old\r\n"))
                return 2;
            runtime::SetSyncForTesting([](int) {
                errno = EIO;
                return -1;
            });
            return WriteFileContent(path, "new and longer\r\n") ? 1 : 0;
        });
        QVERIFY(::chmod(Native(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, 0);
        QCOMPARE(ReadAll(Path()), QByteArray("old\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // Temporary files that killed saves left (where the file system has
    // no unnamed temporary files, or between naming one and renaming it)
    // go with the next save of the same file: only those of exactly the
    // program's naming for it, the user's, private, old enough and unused.
    // Nothing else is touched: not the user's own files that look alike,
    // not another file's leftovers, not those in a folder a link leads to.
    void staleTemporaries() {
        const QString ours = QStringLiteral(".sortena-unsaved-0123456789abcdef.list.txt");
        const QStringList kept = {
            QStringLiteral(".sortena-unsaved-0123456789abcdef.other.txt"),
            QStringLiteral(".sortena-unsaved-0123456789ABCDEF.list.txt"),
            QStringLiteral(".sortena-unsaved-0123456789abcde.list.txt"),
            QStringLiteral(".list.txt.sortena-Ab3xY9"),
            QStringLiteral(".notes.txt.sortena-backup"),
            QStringLiteral(".a b.sortena-ZZZZZZ"),
            QStringLiteral(".sortena-unsaved-1111111111111111.list.txt"), // fresh
            QStringLiteral(".sortena-unsaved-2222222222222222.list.txt"), // not private
        };
        QStringList all = kept;
        all << ours;
        for (const QString &name : all) {
            WriteAll(dir_.filePath(name), "passwords\r\n");
            QVERIFY(::chmod(Native(dir_.filePath(name)).constData(), 0600) == 0);
        }
        QVERIFY(::chmod(Native(dir_.filePath(kept.last())).constData(), 0644) == 0);
        const timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
        for (const QString &name : all)
            if (!name.startsWith(QStringLiteral(".sortena-unsaved-1111")))
                QVERIFY(::utimensat(AT_FDCWD, Native(dir_.filePath(name)).constData(), old, 0) ==
                        0);
        // Reached through a link, the other folder's leftovers stay.
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("other")));
        const QString elsewhere = dir_.filePath(QStringLiteral("other/") + ours);
        WriteAll(elsewhere, "passwords\r\n");
        QVERIFY(::chmod(Native(elsewhere).constData(), 0600) == 0);
        QVERIFY(::utimensat(AT_FDCWD, Native(elsewhere).constData(), old, 0) == 0);
        QVERIFY(::symlink("other/list.txt",
                          Native(dir_.filePath(QStringLiteral("link.txt"))).constData()) == 0);
        WriteAll(dir_.filePath(QStringLiteral("other/list.txt")), "x\r\n");
        QVERIFY(WriteFileContent(dir_.filePath(QStringLiteral("link.txt")), "a\r\n"));
        QVERIFY(QFileInfo::exists(elsewhere));

        QVERIFY(WriteFileContent(Path(), "a\r\n"));
        QStringList expected = kept;
        expected << QStringLiteral("list.txt") << QStringLiteral("link.txt")
                 << QStringLiteral("other");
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
        QVERIFY(::chown(Native(Path()).constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(Native(Path()).constData(), 0640) == 0);
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        const struct stat st = StatOf(Path());
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, gid_t(kNobody));
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(ReadAll(Path()), QByteArray("new\r\n"));
    }

    // What the file carries stays with it: its extended attributes and ACL
    // (a list's ACL grants no one anything any more), and its other names.
    void attributesAndNamesKept() {
        const QString settings = dir_.filePath(QStringLiteral("sortena.ini"));
        WriteAll(settings, "old\n");
        QVERIFY(::chmod(Native(settings).constData(), 0640) == 0);
        const QByteArray acl = AclGranting(kOtherUser);
        if (::setxattr(Native(settings).constData(), "system.posix_acl_access", acl.constData(),
                       acl.size(), 0) != 0 ||
            ::setxattr(Native(settings).constData(), "user.comment", "kept", 4, 0) != 0)
            QSKIP("This file system keeps no ACL or user attributes");
        const int aclMode = ModeOf(settings);
        QVERIFY(WriteFileContent(settings, "new\n"));
        QCOMPARE(ReadAll(settings), QByteArray("new\n"));
        QCOMPARE(Attribute(settings, "system.posix_acl_access"), acl);
        QCOMPARE(Attribute(settings, "user.comment"), QByteArray("kept"));
        QCOMPARE(ModeOf(settings), aclMode);

        WriteAll(Path(), "old\r\n");
        QVERIFY(::setxattr(Native(Path()).constData(), "system.posix_acl_access", acl.constData(),
                           acl.size(), 0) == 0);
        QVERIFY(WriteFileContent(Path(), "secret\r\n", TWriteRules::Private("\r\n")));
        QCOMPARE(ModeOf(Path()), 0600); // the mask: the named user may do nothing
        QVERIFY(!Attribute(Path(), "system.posix_acl_access").isEmpty());

        const ino_t inode = StatOf(settings).st_ino;
        SecondName(settings);
        QVERIFY(WriteFileContent(settings, "newer\n"));
        QCOMPARE(StatOf(settings).st_ino, inode);
        QCOMPARE(ReadAll(settings + QStringLiteral(".2")), QByteArray("newer\n"));
    }

    // Links are followed as the kernel follows them in a shared (sticky,
    // world-writable) folder, whether or not its rule is on: one planted
    // by another user is refused, and nothing is written anywhere; the
    // user's own links and the folder owner's are followed, and so is any
    // link in a folder that is not shared. The rule holds for a link at the
    // file's name and for one in the folder part of its path (a planted
    // link to a folder whose names lead to the user's file).
    void links_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("linkOwner");
        QTest::addColumn<bool>("inFolderPart");
        QTest::addColumn<bool>("followed");
        for (const bool inFolderPart : {false, true}) {
            const char *where = inFolderPart ? "folder part: " : "name: ";
            auto row = [&](const char *name) {
                return &QTest::newRow(QByteArray(where + QByteArray(name)).constData());
            };
            *row("another user's, shared folder")
                << 01777 << QStringLiteral("other") << inFolderPart << false;
            *row("the user's own, shared folder")
                << 01777 << QStringLiteral("user") << inFolderPart << true;
            *row("the folder owner's, shared folder")
                << 01777 << QStringLiteral("folder owner") << inFolderPart << true;
            *row("another user's, sticky but not shared")
                << 01755 << QStringLiteral("other") << inFolderPart << true;
            *row("another user's, writable but not sticky")
                << 0777 << QStringLiteral("other") << inFolderPart << true;
        }
    }
    void links() {
        QFETCH(int, folderMode);
        QFETCH(QString, linkOwner);
        QFETCH(bool, inFolderPart);
        QFETCH(bool, followed);
        if (linkOwner != QLatin1String("user") && ::geteuid() != 0)
            QSKIP("Only root can plant a link of another user");
        const QString shared = dir_.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        const QString victim = dir_.filePath(QStringLiteral("notes.txt"));
        WriteAll(victim, "the user's notes\n");
        auto plant = [&](const QString &target, const QString &link) {
            QVERIFY(::symlink(Native(target).constData(), Native(link).constData()) == 0);
            if (linkOwner == QLatin1String("other"))
                QVERIFY(::lchown(Native(link).constData(), kOtherUser, kOtherUser) == 0);
            if (linkOwner == QLatin1String("folder owner"))
                QVERIFY(::lchown(Native(link).constData(), kFolderOwner, kFolderOwner) == 0);
        };
        // In the folder part: shared/adir leads to a folder of the link's
        // owner, whose names there lead to the user's file.
        const QString linkFolder = inFolderPart ? dir_.filePath(QStringLiteral("theirs")) : shared;
        if (inFolderPart) {
            QVERIFY(QDir().mkdir(linkFolder));
            plant(linkFolder, shared + QStringLiteral("/adir"));
        }
        for (const QString &name : {QStringLiteral("list.txt"), QStringLiteral("sortena.ini")})
            plant(victim, linkFolder + u'/' + name);
        if (::geteuid() == 0)
            QVERIFY(::chown(Native(shared).constData(), kFolderOwner, kFolderOwner) == 0);
        QVERIFY(::chmod(Native(shared).constData(), mode_t(folderMode)) == 0);

        const QString list = shared + (inFolderPart ? QStringLiteral("/adir/list.txt")
                                                    : QStringLiteral("/list.txt"));
        QCOMPARE(runtime::ReadRegularFile(runtime::TFilePath::FromPath(list)).has_value(),
                 followed);
        QCOMPARE(WriteFileContent(list, "secret\r\n", TWriteRules::Private("\r\n")), followed);
        QCOMPARE(ReadAll(victim),
                 followed ? QByteArray("secret\r\n") : QByteArray("the user's notes\n"));
        QCOMPARE(Entries(linkFolder),
                 (QStringList{QStringLiteral("list.txt"), QStringLiteral("sortena.ini")}));
        if (inFolderPart)
            QCOMPARE(Entries(shared), QStringList{QStringLiteral("adir")});
        QCOMPARE(Entries(),
                 inFolderPart
                     ? (QStringList{QStringLiteral("notes.txt"), QStringLiteral("shared"),
                                    QStringLiteral("theirs")})
                     : (QStringList{QStringLiteral("notes.txt"), QStringLiteral("shared")}));
    }

    // In a shared folder another user's file is not written, though it lets
    // everyone write it: neither replaced nor written directly, be it
    // settings or a list.
    void othersFileInASharedFolder_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("privateFile");
        QTest::newRow("settings, shared folder") << true << false;
        QTest::newRow("settings, shared folder, no new files") << false << false;
        QTest::newRow("list, shared folder") << true << true;
    }
    void othersFileInASharedFolder() {
        QFETCH(bool, folderWritable);
        QFETCH(bool, privateFile);
        if (::geteuid() != 0)
            QSKIP("Only root can give a file to another user");
        const QString shared = dir_.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        const QString file = shared + QStringLiteral("/sortena.ini");
        WriteAll(file, "[Setting]\nOutput=5\n");
        QVERIFY(::chown(Native(file).constData(), kOtherUser, kOtherUser) == 0);
        QVERIFY(::chmod(Native(file).constData(), 0666) == 0);
        // Writable by others, but where no new files may be made not by
        // nobody, who writes.
        QVERIFY(::chown(Native(shared).constData(), 0, kOtherUser) == 0);
        QVERIFY(::chmod(Native(shared).constData(), folderWritable ? 01777 : 01775) == 0);
        QVERIFY(::chmod(Native(dir_.path()).constData(), 0755) == 0);
        const std::optional<int> result = RunInChild(true, [&] {
            return WriteFileContent(file, "[Setting]\nOutput=7\n",
                                    privateFile ? TWriteRules::Private("\r\n") : TWriteRules{})
                       ? 1
                       : 0;
        });
        QVERIFY(result.has_value());
        QCOMPARE(*result, 0);
        QCOMPARE(ReadAll(file), QByteArray("[Setting]\nOutput=5\n"));
        QCOMPARE(StatOf(file).st_uid, kOtherUser);
        QCOMPARE(Entries(shared), QStringList{QStringLiteral("sortena.ini")});
    }

    // Only a regular file is read or written: a pipe neither blocks nor is
    // written, a device is neither read nor written.
    void specialFiles_data() { NonRegularFileData(); }
    void specialFiles() {
        QFETCH(QString, kind);
        QVERIFY(MakeNonRegularFile(kind, Path()));
        QVERIFY(!runtime::ReadRegularFile(runtime::TFilePath::FromPath(Path())));
        QVERIFY(!WriteFileContent(Path(), "a\r\n"));
        QCOMPARE(Entries(), QStringList{QStringLiteral("list.txt")});
    }

    // A folder whose name is not valid UTF-8 (a Shift_JIS name from a
    // Windows archive) is reached by its bytes.
    void folderNamedInShiftJis() {
        const QByteArray folder = Native(dir_.path()) + "/\x83\x5c\x83\x8b";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const auto file = runtime::TFilePath::FromNativePath(folder + "/list.txt");
        QVERIFY(runtime::WriteFileContent(file, "a\r\n", TWriteRules::Private("\r\n")));
        QVERIFY(runtime::WriteFileContent(file, "b\r\n", TWriteRules::Private("\r\n")));
        QCOMPARE(runtime::ReadRegularFile(file), std::optional<QByteArray>("b\r\n"));
        // Qt's own file classes cannot name it to remove it.
        QVERIFY(::unlink((folder + "/list.txt").constData()) == 0);
        QVERIFY(::rmdir(folder.constData()) == 0);
    }
};

QTEST_GUILESS_MAIN(TestFileWriter)
#include "test_FileWriter.moc"
