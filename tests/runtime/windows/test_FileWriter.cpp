// The Windows side of the file layer: replacement through a temporary file,
// the failures that leave the old file as it was, private lists, long paths
// and names in any script, temporary files left by killed writes, kills in
// the middle of stores, and the store lock among processes.
#include "runtime/FilePlace.h"
#include "runtime/FileWriter.h"
#include "runtime/StoreLock.h"
#include "support/FileAccess.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <windows.h>

#include <cerrno>

using runtime::TFilePlace;
using runtime::TWriteRules;
using runtime::WriteFileContent;

namespace {

std::wstring Wide(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A settings-like file of about 4000 bytes.
QByteArray OldSettings() {
    QByteArray text("[Setting]\r\nChar1=1\r\nExclusionChar=abc\r\nOutput=5\r\n\r\n[Other]\r\n");
    for (int i = 0; text.size() < 3990; ++i)
        text += "Line" + QByteArray::number(i) + "=something the program never writes\r\n";
    return text;
}

// Two contents that a kill must never mix.
QByteArray Content(char fill) {
    return QByteArray(256 * 1024, fill);
}

int failingSyncError = 0;

} // namespace

class TestWindowsFileWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("sortena.ini")); }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        for (const QString &entry : Entries(dir_.path())) {
            const QString path = dir_.filePath(entry);
            ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        }
        runtime::SetSyncForTesting(nullptr);
    }

    void createsAndReplaces() {
        QVERIFY(WriteFileContent(Path(), "first\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("first\r\n"));
        QVERIFY(WriteFileContent(Path(), OldSettings()));
        QCOMPARE(ReadAll(Path()), OldSettings());
        QVERIFY(WriteFileContent(Path(), "short\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("short\r\n"));
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    // Each failure leaves the old file byte for byte, and no temporary file.
    void failuresLeaveTheOldFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("read-only file") << QStringLiteral("read-only") << EACCES;
        QTest::newRow("file open without delete sharing") << QStringLiteral("open") << EACCES;
        QTest::newRow("disk full at the flush") << QStringLiteral("full") << ENOSPC;
        QTest::newRow("flush fails") << QStringLiteral("flush") << EIO;
    }
    void failuresLeaveTheOldFile() {
        QFETCH(QString, kind);
        QFETCH(int, error);
        {
            QFile file(Path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(OldSettings());
        }
        HANDLE open = INVALID_HANDLE_VALUE;
        if (kind == QLatin1String("read-only"))
            QVERIFY(::SetFileAttributesW(Wide(Path()).c_str(), FILE_ATTRIBUTE_READONLY));
        if (kind == QLatin1String("open"))
            open = ::CreateFileW(Wide(Path()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (kind == QLatin1String("full") || kind == QLatin1String("flush")) {
            failingSyncError = error;
            runtime::SetSyncForTesting([](int) {
                errno = failingSyncError;
                return -1;
            });
        }
        runtime::TFileWriter writer(TFilePlace::FromPath(Path()), TWriteRules());
        const bool written = writer.Write("[Setting]\r\n") && writer.Commit("Char1=0\r\n");
        runtime::SetSyncForTesting(nullptr);
        if (open != INVALID_HANDLE_VALUE)
            ::CloseHandle(open);
        ::SetFileAttributesW(Wide(Path()).c_str(), FILE_ATTRIBUTE_NORMAL);
        QVERIFY(!written);
        QCOMPARE(writer.Error(), error);
        QVERIFY(!writer.Damaged());
        QCOMPARE(ReadAll(Path()), OldSettings());
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    // What stands where the file or its folder should be is no file to
    // write: nothing is made or changed.
    void badTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder at the name") << QStringLiteral("folder");
        QTest::newRow("a file as the folder") << QStringLiteral("file-as-folder");
        QTest::newRow("a missing folder") << QStringLiteral("missing");
    }
    void badTargets() {
        QFETCH(QString, kind);
        QString target = Path();
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        if (kind == QLatin1String("file-as-folder")) {
            QFile file(dir_.filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            target = dir_.filePath(QStringLiteral("plain/sortena.ini"));
        }
        if (kind == QLatin1String("missing"))
            target = dir_.filePath(QStringLiteral("none/sortena.ini"));
        const QStringList before = Entries(dir_.path());
        QVERIFY(!WriteFileContent(target, "x"));
        QCOMPARE(Entries(dir_.path()), before);
    }

    // A list is the user's alone: a protected DACL with the user's entry
    // only, new or written over a file that others could read.
    void listsAreTheUsersAlone_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new") << false;
        QTest::newRow("over a file everyone reads") << true;
    }
    void listsAreTheUsersAlone() {
        QFETCH(bool, existing);
        const QString path = dir_.filePath(QStringLiteral("list.txt"));
        if (existing) {
            QVERIFY(WriteFileContent(path, "old\r\n"));
            if (!ShareWithEveryone(path))
                QSKIP("this system keeps no security descriptors on files");
        }
        QVERIFY(WriteFileContent(TFilePlace::FromPath(path), "pass\r\n", TWriteRules::Private()));
        QCOMPARE(ReadAll(path), QByteArray("pass\r\n"));
        const TPrivacy privacy = PrivacyOf(path);
        if (!privacy.known)
            QSKIP("this system keeps no security descriptors on files");
        QVERIFY2(privacy.isPrivate, qPrintable(privacy.shown));
    }

    // Paths longer than MAX_PATH, and names in any script.
    void longPathsAndNames_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("Japanese") << QStringLiteral("パスワード一覧/ソルテナ.ini");
        QTest::newRow("Greek and a symbol") << QStringLiteral("Λίστα ✓/κωδικοί.txt");
        QTest::newRow("beyond MAX_PATH")
            << (QString(60, u'a') + u'/' + QString(60, u'b') + u'/' + QString(60, u'c') + u'/' +
                QString(60, u'd') + u'/' + QString(30, u'e') + QStringLiteral(".ini"));
    }
    void longPathsAndNames() {
        QFETCH(QString, relative);
        const QString path = dir_.filePath(relative);
        const QString folder = QFileInfo(path).path();
        // Each folder by its long path: the path is too long for the short form.
        const QStringList names = folder.split(u'/');
        QString made = names.first();
        for (const QString &name : names.sliced(1)) {
            made += u'/' + name;
            const std::wstring path = L"\\\\?\\" + Wide(made);
            QVERIFY(::CreateDirectoryW(path.c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
        }
        QVERIFY(WriteFileContent(path, "Char1=1\r\n"));
        QVERIFY(WriteFileContent(path, "Char1=0\r\n"));
        const std::optional<QByteArray> read = runtime::ReadRegularFile(TFilePlace::FromPath(path));
        QVERIFY(read);
        QCOMPARE(*read, QByteArray("Char1=0\r\n"));
        QCOMPARE(Entries(folder), QStringList{QFileInfo(path).fileName()});
    }

    // Temporary files that killed writes left: an old one of the program's
    // naming goes with the next write; a young one, one open in another
    // write and one of another name stay.
    void staleTemporaries() {
        QVERIFY(WriteFileContent(Path(), "old\r\n"));
        auto make = [this](const QString &name, bool old) {
            const QString path = dir_.filePath(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("part of a list");
            file.close();
            if (old) {
                HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                FILETIME longAgo{0, 0x01D00000};
                ::SetFileTime(h, nullptr, nullptr, &longAgo);
                ::CloseHandle(h);
            }
        };
        const QString stale = QStringLiteral(".sortena-unsaved-0123456789abcdef.sortena.ini");
        const QString young = QStringLiteral(".sortena-unsaved-1123456789abcdef.sortena.ini");
        const QString busy = QStringLiteral(".sortena-unsaved-2123456789abcdef.sortena.ini");
        const QString other = QStringLiteral(".sortena-unsaved-3123456789abcdef.other.ini");
        make(stale, true);
        make(young, false);
        make(busy, true);
        make(other, true);
        HANDLE held = ::CreateFileW(Wide(dir_.filePath(busy)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        ::CloseHandle(held);
        QCOMPARE(Entries(dir_.path()),
                 (QStringList{young, busy, other, QStringLiteral("sortena.ini")}));
    }

    // A write killed at any moment leaves the old content or the new, never
    // a mix, and the next write goes through.
    void killDuringStores() {
        const QString path = Path();
        QVERIFY(WriteFileContent(path, Content('a')));
        QRandomGenerator random(20261216);
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--write-forever"), path});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(20000)); // its first store is done
            QTest::qSleep(int(random.bounded(5, 120)));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            const QByteArray now = ReadAll(path);
            QVERIFY2(now == Content('a') || now == Content('b'),
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(now.size())));
        }
        QVERIFY(WriteFileContent(path, Content('a')));
        QCOMPARE(ReadAll(path), Content('a'));
    }

    // One store at a time among processes: while another process holds the
    // lock, a store waits and then gives up; once that process ends,
    // however it ends, the lock is free. With a file and without one.
    void storeLockAmongProcesses_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("on the file") << true;
        QTest::newRow("no file yet") << false;
    }
    void storeLockAmongProcesses() {
        QFETCH(bool, fileExists);
        if (fileExists)
            QVERIFY(WriteFileContent(Path(), "[Setting]\r\n"));
        const TFilePlace place = TFilePlace::FromPath(Path());
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), Path()});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        {
            QElapsedTimer waited;
            waited.start();
            const runtime::TStoreLock lock(place, 300);
            QVERIFY(!lock.Locked());
            QVERIFY(waited.elapsed() >= 250);
        }
        holder.kill();
        QVERIFY(holder.waitForFinished());
        const runtime::TStoreLock lock(place, 5000);
        QVERIFY(lock.Locked());
    }
};

namespace {

// The children of the tests above.
int RunChild(const QStringList &arguments) {
    const QString path = arguments.at(2);
    if (arguments.at(1) == QLatin1String("--write-forever")) {
        for (bool b = true;; b = !b) {
            if (!WriteFileContent(path, Content(b ? 'b' : 'a')))
                return 1;
            static bool told = false;
            if (!told) {
                std::fputs("stored\n", stdout);
                std::fflush(stdout);
                told = true;
            }
        }
    }
    if (arguments.at(1) == QLatin1String("--hold")) {
        const runtime::TStoreLock lock(TFilePlace::FromPath(path), 5000);
        std::fputs(lock.Locked() ? "locked\n" : "not locked\n", stdout);
        std::fflush(stdout);
        ::Sleep(60000);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1).startsWith(QLatin1String("--")) &&
        arguments.at(1) != QLatin1String("-o"))
        return RunChild(arguments);
    TestWindowsFileWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_FileWriter.moc"
