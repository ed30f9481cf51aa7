// The Windows side of the file layer: replacement through a temporary file,
// the failures that leave the old file as it was, private lists, long paths
// and names in any script, temporary files left by killed writes, kills in
// the middle of writes, and the file lock among processes.
#include "runtime/FileLock.h"
#include "runtime/FilePath.h"
#include "runtime/FileWriter.h"
#include "runtime/windows/User.h"
#include "support/FileAccess.h"
#include "support/Files.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <windows.h>
#include <winioctl.h>

#include <cerrno>
#include <cstring>
#include <thread>

using runtime::TFilePath;
using runtime::TWriteRules;
using runtime::WriteFileContent;

namespace {

std::wstring Wide(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Two contents that a kill must never mix.
QByteArray Content(char fill) {
    return QByteArray(256 * 1024, fill);
}

int failingSyncError = 0;
int syncs = 0;

// A symbolic link at `link` to `target`, where the system makes one and
// shows it as a reparse point.
bool MakeLink(const QString &link, const std::wstring &target) {
    const std::wstring at = Wide(link);
    if (!::CreateSymbolicLinkW(at.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = ::GetFileAttributesW(at.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What a test's step hook saw of the file, step by step.
QString watchedPath;
QList<QPair<QByteArray, QByteArray>> seen; // step, the file's bytes then

void SeeFile(const char *step) {
    seen.append({QByteArray(step), ReadAll(watchedPath)});
}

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
        runtime::SetDirectWriteStepForTesting(nullptr);
        runtime::SetTemporaryFilesRefusedForTesting(false);
        runtime::windows::SetUserUnreadableForTesting(false);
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
        runtime::TFileWriter writer(TFilePath::FromPath(Path()), TWriteRules());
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

    // Another program that holds the file open with delete sharing (a
    // virus scanner, the indexer, a sync client) does not keep it from
    // being replaced; it reads on in the old file.
    void replacesAFileOthersHoldOpen() {
        QVERIFY(WriteFileContent(Path(), "old\r\n"));
        HANDLE reader = ::CreateFileW(Wide(Path()).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(reader != INVALID_HANDLE_VALUE);
        const bool written = WriteFileContent(Path(), "new\r\n");
        char held[8] = {};
        DWORD read = 0;
        ::ReadFile(reader, held, sizeof held, &read, nullptr);
        ::CloseHandle(reader);
        if (!written && UnderWine())
            QSKIP("wine replaces no file that another handle holds open; Windows 10 1607 and "
                  "later do on NTFS (a rename with POSIX semantics): run this on Windows");
        QVERIFY(written);
        QCOMPARE(ReadAll(Path()), QByteArray("new\r\n"));
        QCOMPARE(QByteArray(held, int(read)), QByteArray("old\r\n"));
    }

    // One that holds it without delete sharing for a moment is waited for.
    void waitsForAMomentaryReader() {
        QVERIFY(WriteFileContent(Path(), "old\r\n"));
        HANDLE reader = ::CreateFileW(Wide(Path()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(reader != INVALID_HANDLE_VALUE);
        std::thread letGo([reader] {
            ::Sleep(150);
            ::CloseHandle(reader);
        });
        const bool written = WriteFileContent(Path(), "new\r\n");
        letGo.join();
        QVERIFY(written);
        QCOMPARE(ReadAll(Path()), QByteArray("new\r\n"));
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
        QVERIFY(
            WriteFileContent(TFilePath::FromPath(path), "pass\r\n", TWriteRules::Private("\r\n")));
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
        const std::optional<QByteArray> read = runtime::ReadRegularFile(TFilePath::FromPath(path));
        QVERIFY(read);
        QCOMPARE(*read, QByteArray("Char1=0\r\n"));
        QCOMPARE(Entries(folder), QStringList{QFileInfo(path).fileName()});
    }

    // Temporary files that killed writes left: a stale one of the
    // program's naming, still hidden, goes with the next write; a young one
    // (seven seconds), one open in another write, one of another target,
    // one no longer hidden and one whose digits are not hexadecimal stay.
    void staleTemporaries() {
        QVERIFY(WriteFileContent(Path(), "old\r\n"));
        auto make = [this](const QString &name, qint64 secondsAgo, bool hidden) {
            const QString path = dir_.filePath(name);
            HANDLE h = ::CreateFileW(
                Wide(path).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
            QVERIFY(h != INVALID_HANDLE_VALUE);
            DWORD written = 0;
            ::WriteFile(h, "part of a list", 14, &written, nullptr);
            FILETIME now{};
            ::GetSystemTimeAsFileTime(&now);
            const quint64 then = ((quint64(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
                                 quint64(secondsAgo) * 10'000'000;
            const FILETIME written_at{DWORD(then), DWORD(then >> 32)};
            QVERIFY(::SetFileTime(h, nullptr, nullptr, &written_at));
            ::CloseHandle(h);
        };
        const QString stale = QStringLiteral(".sortena-unsaved-0123456789abcdef.sortena.ini");
        const QString young = QStringLiteral(".sortena-unsaved-1123456789abcdef.sortena.ini");
        const QString busy = QStringLiteral(".sortena-unsaved-2123456789abcdef.sortena.ini");
        const QString other = QStringLiteral(".sortena-unsaved-3123456789abcdef.other.ini");
        const QString shown = QStringLiteral(".sortena-unsaved-4123456789abcdef.sortena.ini");
        const QString notHex = QStringLiteral(".sortena-unsaved-512345678Xabcdef.sortena.ini");
        make(stale, 3600, true);
        make(young, 7, true);
        make(busy, 3600, true);
        make(other, 3600, true);
        make(shown, 3600, false);
        make(notHex, 3600, true);
        HANDLE held = ::CreateFileW(Wide(dir_.filePath(busy)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        ::CloseHandle(held);
        QCOMPARE(Entries(dir_.path()),
                 (QStringList{young, busy, other, shown, notHex, QStringLiteral("sortena.ini")}));
    }

    // A link at the name is written through: the file it names gets the
    // content, in its own folder, and the link stays a link.
    void writesThroughALink() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("synced")));
        const QString real = dir_.filePath(QStringLiteral("synced/sortena.ini"));
        QVERIFY(WriteFileContent(real, "old\r\n"));
        if (!MakeLink(Path(), Wide(real)))
            QSKIP("this system makes no symbolic link that it shows as one: on Windows, making "
                  "one needs Developer Mode (Settings, For developers) or an administrator's "
                  "Command Prompt (wine makes none)");
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        QCOMPARE(ReadAll(real), QByteArray("new\r\n"));
        QVERIFY(::GetFileAttributesW(Wide(Path()).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        QCOMPARE(Entries(dir_.filePath(QStringLiteral("synced"))),
                 QStringList{QStringLiteral("sortena.ini")});
    }

    // A chain of links, each naming the next by a relative path, is
    // followed to the file at its end, every link read and checked.
    void followsAChainOfLinks() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("real")));
        const QString real = dir_.filePath(QStringLiteral("real/sortena.ini"));
        const QString hop = dir_.filePath(QStringLiteral("hop.ini"));
        QVERIFY(WriteFileContent(real, "old\r\n"));
        if (!MakeLink(hop, L"real\\sortena.ini") || !MakeLink(Path(), L"hop.ini"))
            QSKIP("this system makes no symbolic link that it shows as one: on Windows, making "
                  "one needs Developer Mode (Settings, For developers) or an administrator's "
                  "Command Prompt (wine makes none)");
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        QCOMPARE(ReadAll(real), QByteArray("new\r\n"));
        QVERIFY(::GetFileAttributesW(Wide(hop).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        QVERIFY(::GetFileAttributesW(Wide(Path()).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    }

    // What the file is beside its content stays with it: another name
    // (written directly, so both names read the new content), a named
    // stream, encryption, compression. Each where the system has it.
    void whatTheFileIsStays_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another name") << QStringLiteral("link");
        QTest::newRow("a named stream") << QStringLiteral("stream");
        QTest::newRow("encryption (EFS)") << QStringLiteral("encrypted");
        QTest::newRow("compression") << QStringLiteral("compressed");
    }
    void whatTheFileIsStays() {
        QFETCH(QString, kind);
        QVERIFY(WriteFileContent(Path(), OldSettings()));
        const std::wstring path = Wide(Path());
        const QString other = dir_.filePath(QStringLiteral("other.ini"));
        if (kind == QLatin1String("link") &&
            !::CreateHardLinkW(Wide(other).c_str(), path.c_str(), nullptr))
            QSKIP("this file system has no hard links");
        if (kind == QLatin1String("stream")) {
            HANDLE stream = ::CreateFileW((path + L":origin").c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (stream == INVALID_HANDLE_VALUE)
                QSKIP("this file system keeps no named streams (wine does not): run on NTFS");
            DWORD written = 0;
            ::WriteFile(stream, "downloaded", 10, &written, nullptr);
            ::CloseHandle(stream);
            WIN32_FIND_STREAM_DATA found{};
            HANDLE streams = ::FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &found, 0);
            const bool second =
                streams != INVALID_HANDLE_VALUE && ::FindNextStreamW(streams, &found);
            if (streams != INVALID_HANDLE_VALUE)
                ::FindClose(streams);
            if (!second)
                QSKIP("this file system keeps no named streams (wine does not): run on NTFS");
        }
        if (kind == QLatin1String("encrypted") &&
            (!::EncryptFileW(path.c_str()) ||
             !(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_ENCRYPTED)))
            QSKIP("this system encrypts no files (EFS: NTFS on Windows Pro and later; wine "
                  "answers without encrypting)");
        if (kind == QLatin1String("compressed")) {
            HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            USHORT format = COMPRESSION_FORMAT_DEFAULT;
            DWORD returned = 0;
            const bool compressed =
                ::DeviceIoControl(file, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0,
                                  &returned, nullptr);
            ::CloseHandle(file);
            if (!compressed)
                QSKIP("this file system compresses no files (NTFS does)");
        }
        QVERIFY(WriteFileContent(Path(), "[Setting]\r\nChar1=0\r\n"));
        QCOMPARE(ReadAll(Path()), QByteArray("[Setting]\r\nChar1=0\r\n"));
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (kind == QLatin1String("link"))
            QCOMPARE(ReadAll(other), QByteArray("[Setting]\r\nChar1=0\r\n"));
        if (kind == QLatin1String("stream"))
            QCOMPARE(ReadAll(Path() + QStringLiteral(":origin")), QByteArray("downloaded"));
        if (kind == QLatin1String("encrypted"))
            QVERIFY(attributes & FILE_ATTRIBUTE_ENCRYPTED);
        if (kind == QLatin1String("compressed"))
            QVERIFY(attributes & FILE_ATTRIBUTE_COMPRESSED);
    }

    // A replacement flushes the file, then its folder, so that the new name
    // lasts a power cut.
    void replacementFlushesTheFolder() {
        QVERIFY(WriteFileContent(Path(), "old\r\n"));
        syncs = 0;
        runtime::SetSyncForTesting([](int) {
            ++syncs;
            return 0;
        });
        QVERIFY(WriteFileContent(Path(), "new\r\n"));
        runtime::SetSyncForTesting(nullptr);
        if (syncs == 1 && UnderWine())
            QSKIP("wine opens no folder for writing, which a folder's flush needs; run this on "
                  "Windows");
        QCOMPARE(syncs, 2);
    }

    // Written directly (a folder that admits no new file), the file reads at
    // every step as the old content or as the new one with line breaks
    // after it, never with zeros or with old bytes after new lines; a list
    // goes a few whole lines at a time, each write leaving only whole lines.
    void directWriteNeverShowsAMix_data() {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QByteArray longList, shortList;
        for (int i = 0; i < 2000; ++i)
            longList += "old-password-" + QByteArray::number(i) + "\r\n";
        for (int i = 0; i < 300; ++i)
            shortList += "new" + QByteArray::number(i) + "\r\n";
        QTest::newRow("settings, shorter")
            << false << OldSettings() << QByteArray("[Setting]\r\nChar1=0\r\n");
        QTest::newRow("settings, longer") << false << QByteArray("[Setting]\r\n") << OldSettings();
        QTest::newRow("a list, shorter") << true << longList << shortList;
        QTest::newRow("a list, longer") << true << shortList << longList;
    }
    void directWriteNeverShowsAMix() {
        QFETCH(bool, list);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const TWriteRules rules = list ? TWriteRules::Private("\r\n") : TWriteRules();
        QVERIFY(WriteFileContent(TFilePath::FromPath(Path()), before, rules));
        runtime::SetTemporaryFilesRefusedForTesting(true);
        watchedPath = Path();
        seen.clear();
        runtime::SetDirectWriteStepForTesting(&SeeFile);
        QVERIFY(WriteFileContent(TFilePath::FromPath(Path()), after, rules));
        runtime::SetDirectWriteStepForTesting(nullptr);
        QCOMPARE(ReadAll(Path()), after);
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
        QVERIFY(!seen.isEmpty());
        // What each step found, and what the file holds once the write is done.
        seen.append({"end", ReadAll(Path())});
        const QByteArray filler = rules.filler;
        for (const auto &[step, bytes] : seen) {
            const QString where = QString::fromLatin1(step);
            QVERIFY2(!bytes.contains('\0'), qPrintable(where));
            if (bytes == before)
                continue;
            // New lines from the start, then line breaks, then (a list) the
            // old content's last whole lines.
            qsizetype newPart = 0;
            while (newPart < after.size() && newPart < bytes.size() &&
                   bytes[newPart] == after[newPart])
                ++newPart;
            if (newPart < after.size() && newPart > 0)
                newPart = after.lastIndexOf('\n', newPart - 1) + 1;
            QVERIFY2(newPart == 0 || after[newPart - 1] == '\n', qPrintable(where));
            QByteArrayView rest = QByteArrayView(bytes).sliced(newPart);
            qsizetype fill = 0;
            while (fill + filler.size() <= rest.size() &&
                   rest.sliced(fill, filler.size()) == QByteArrayView(filler))
                fill += filler.size();
            rest = rest.sliced(fill);
            QVERIFY2(
                rest.isEmpty() || (list && before.endsWith(rest) &&
                                   (rest.size() == before.size() ||
                                    before[before.size() - rest.size() - 1] == '\n')),
                qPrintable(where + QStringLiteral(": ") +
                           QString::fromLatin1(rest.first(std::min<qsizetype>(rest.size(), 40)))));
        }
    }

    // Where the user's identity cannot be read, no list is made that the
    // folder's rights would open to others: the write fails and nothing is
    // left.
    void privacyFailsClosed() {
        const QString path = dir_.filePath(QStringLiteral("list.txt"));
        runtime::windows::SetUserUnreadableForTesting(true);
        runtime::TFileWriter writer(TFilePath::FromPath(path), TWriteRules::Private("\r\n"));
        const bool written = writer.Commit("pass\r\n");
        runtime::windows::SetUserUnreadableForTesting(false);
        QVERIFY(!written);
        QCOMPARE(writer.Error(), EACCES);
        QVERIFY(Entries(dir_.path()).isEmpty());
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
            QVERIFY(writer.waitForReadyRead(20000)); // its first write is done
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

    // A direct write keeps the program's reads, and other direct
    // writes, out until it is done, by a lock on the file that a file share
    // carries to other machines too: a child is held in the middle of one.
    void directWritesKeepOthersOut_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("a read waits") << false;
        QTest::newRow("another direct write waits") << true;
    }
    void directWritesKeepOthersOut() {
        QFETCH(bool, write);
        QVERIFY(WriteFileContent(Path(), OldSettings()));
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--write-directly-slowly"), Path()});
        QVERIFY(writer.waitForReadyRead(20000));
        QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("writing"));
        const TFilePath file = TFilePath::FromPath(Path());
        if (write) {
            runtime::SetTemporaryFilesRefusedForTesting(true);
            runtime::TFileWriter second(file, TWriteRules());
            QVERIFY2(second.Commit("[Setting]\r\nChar1=1\r\n"),
                     qPrintable(QString::number(second.Error())));
            QVERIFY(writer.waitForFinished());
            QCOMPARE(writer.exitCode(), 0);
            QCOMPARE(ReadAll(Path()), QByteArray("[Setting]\r\nChar1=1\r\n"));
        } else {
            const std::optional<QByteArray> read = runtime::ReadBetweenWrites(file, 10000);
            QVERIFY(read);
            QCOMPARE(*read, QByteArray("[Setting]\r\nChar1=0\r\n"));
            QVERIFY(writer.waitForFinished());
        }
    }

    // One write at a time among processes: while another process holds the
    // lock, a write waits and then gives up; once that process ends,
    // however it ends, the lock is free. With a file and without one.
    void fileLockAmongProcesses_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("on the file") << true;
        QTest::newRow("no file yet") << false;
    }
    void fileLockAmongProcesses() {
        QFETCH(bool, fileExists);
        if (fileExists)
            QVERIFY(WriteFileContent(Path(), "[Setting]\r\n"));
        const TFilePath file = TFilePath::FromPath(Path());
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), Path()});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        {
            QElapsedTimer waited;
            waited.start();
            const runtime::TFileLock lock(file, 300);
            QVERIFY(!lock.Locked());
            QVERIFY(waited.elapsed() >= 250);
        }
        holder.kill();
        QVERIFY(holder.waitForFinished());
        const runtime::TFileLock lock(file, 5000);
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
    if (arguments.at(1) == QLatin1String("--write-directly-slowly")) {
        // Tells it is writing, then takes its time, in the middle of the write.
        runtime::SetTemporaryFilesRefusedForTesting(true);
        runtime::SetDirectWriteStepForTesting([](const char *step) {
            if (std::strcmp(step, "write") == 0) {
                std::fputs("writing\n", stdout);
                std::fflush(stdout);
                ::Sleep(1000);
            }
        });
        return WriteFileContent(TFilePath::FromPath(path), "[Setting]\r\nChar1=0\r\n",
                                TWriteRules())
                   ? 0
                   : 1;
    }
    if (arguments.at(1) == QLatin1String("--hold")) {
        const runtime::TFileLock lock(TFilePath::FromPath(path), 5000);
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
