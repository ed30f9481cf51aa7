#include "runtime/FileLock.h"
#include "runtime/FileWriter.h"
#include "runtime/IniFile.h"
#include "runtime/IniText.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/NonRegularFiles.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QStringEncoder>

using namespace runtime;

namespace {

// The names in a folder, to see that no temporary or lock file is left.
QStringList Entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// A child that takes a lock with `take` (as another user where `asOther`
// and the test runs as root) and holds it until it is killed; its pid, or
// -1 where it could not take it.
template <class Take> pid_t HoldInChild(bool asOther, Take &&take) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (asOther && ::getuid() == 0 && !BecomeUser(kNobody))
            _exit(1);
        if (!take() || ::write(ready[1], "x", 1) != 1)
            _exit(1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    const bool held = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    if (pid > 0 && !held) {
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void EndChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A child process takes the lock on the folder, as a write does, and is
// killed while it holds it.
bool HoldFolderLockAndGetKilled(const QString &dir) {
    const QByteArray folder = QFile::encodeName(dir);
    const pid_t pid = HoldInChild(false, [&] {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    if (pid < 0)
        return false;
    EndChild(pid);
    return true;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("sortena.ini")); }

    // Expects the write to raise the "cannot write" message naming `path`,
    // for a cause that may pass.
    static void ExpectWriteFails(const QString &path) {
        TIniFile ini(path);
        try {
            ini.WriteString(u"Setting", u"Output", u"7");
            QFAIL("the write succeeded");
        } catch (const EIniFileException &e) {
            QCOMPARE(e.Message(), path + QStringLiteral(" に書き込めません"));
            QVERIFY(!e.Permanent());
        }
    }

private slots:
    void init() {
        for (const QString &name : Entries(dir_.path()))
            QVERIFY(QFileInfo(dir_.filePath(name)).isDir()
                        ? QDir(dir_.filePath(name)).removeRecursively()
                        : QFile::remove(dir_.filePath(name)));
    }

    void lookup_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: missing
        const QVariant missing;
        QTest::newRow("plain") << QByteArray("[Setting]\nOutput=12\n") << "Setting"
                               << "Output" << QVariant("12");
        QTest::newRow("names ignore case") << QByteArray("[sETTING]\noutPUT=12\n") << "Setting"
                                           << "Output" << QVariant("12");
        QTest::newRow("spaces and tabs around")
            << QByteArray(" \t[ Setting ]\t\n \tOutput \t=\t 12 a \t\n") << "Setting"
            << "Output" << QVariant("12 a");
        QTest::newRow("empty value") << QByteArray("[Setting]\nExclusionChar=\n") << "Setting"
                                     << "ExclusionChar" << QVariant("");
        QTest::newRow("value holds =") << QByteArray("[Setting]\nExclusionChar==;[]\n") << "Setting"
                                       << "ExclusionChar" << QVariant("=;[]");
        QTest::newRow("CR LF") << QByteArray("[Setting]\r\nOutput=12\r\n") << "Setting"
                               << "Output" << QVariant("12");
        QTest::newRow("no final line break") << QByteArray("[Setting]\nOutput=12") << "Setting"
                                             << "Output" << QVariant("12");
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=12\n") << "Setting"
            << "Output" << QVariant("12");
        QTest::newRow("value starting with U+FEFF")
            << QByteArray("[Setting]\nExclusionChar=\xEF\xBB\xBF"
                          "a\n")
            << "Setting"
            << "ExclusionChar" << QVariant(QStringLiteral("\uFEFFa"));
        QTest::newRow("UTF-8 value") << QByteArray("[Setting]\nExclusionChar=あい\n") << "Setting"
                                     << "ExclusionChar" << QVariant("あい");
        QTest::newRow("first of two keys")
            << QByteArray("[Setting]\nOutput=1\nOutput=2\n") << "Setting"
            << "Output" << QVariant("1");
        QTest::newRow("key of another section")
            << QByteArray("[Other]\nOutput=12\n[Setting]\nChar1=1\n") << "Setting"
            << "Output" << missing;
        QTest::newRow("key after the section")
            << QByteArray("[Setting]\nChar1=1\n[Other]\nOutput=12\n") << "Setting"
            << "Output" << missing;
        QTest::newRow("key before any section") << QByteArray("Output=12\n[Setting]\n") << "Setting"
                                                << "Output" << missing;
        QTest::newRow("no section") << QByteArray("Output=12\n") << "Setting"
                                    << "Output" << missing;
        QTest::newRow("empty file") << QByteArray() << "Setting"
                                    << "Output" << missing;
        QTest::newRow("line without =") << QByteArray("[Setting]\nOutput\n") << "Setting"
                                        << "Output" << missing;
        QTest::newRow("prefix of the key") << QByteArray("[Setting]\nOutputs=3\n") << "Setting"
                                           << "Output" << missing;
        QTest::newRow("a second section of the name")
            << QByteArray("[Setting]\nChar1=1\n[Other]\n[Setting]\nOutput=12\n") << "Setting"
            << "Output" << missing;
        QTest::newRow("Shift_JIS line of another section, '[' as its second byte")
            << QByteArray("[Other]\n\x83[Setting]=1\n[Setting]\nOutput=5\n") << "Setting"
            << "Output" << QVariant("5");
        QTest::newRow("binary junk")
            << QByteArray("\0\xff[\n=\n]]]=\n[Setting\nOutput=4", 28) << "Setting"
            << "Output" << QVariant("4");
    }
    void lookup() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const std::optional<QString> value = ini::Lookup(content, section, key);
        QCOMPARE(value.has_value(), expected.isValid());
        if (value)
            QCOMPARE(*value, expected.toString());
        // The same among other keys read in the same pass, before and after.
        const QList<std::optional<QString>> values =
            ini::Lookup(content, section, QList<QStringView>{u"Char1", key, u"Zzz"});
        QCOMPARE(values.size(), 3);
        QCOMPARE(values[1], value);
        QCOMPARE(values[2], std::optional<QString>());
    }

    void withValue_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new file") << QByteArray() << "Char1"
                                  << "0" << QByteArray("[Setting]\nChar1=0\n");
        QTest::newRow("replaced where it stands")
            << QByteArray("; mine\n[Setting]\nChar1=0\n  output = 50 \nChar2=0\n\n[Other]\nX=1\n")
            << "Output"
            << "7" << QByteArray("; mine\n[Setting]\nChar1=0\nOutput=7\nChar2=0\n\n[Other]\nX=1\n");
        QTest::newRow("added at the end of its section, before blank lines")
            << QByteArray("[Setting]\nChar1=0\n\n[Other]\nX=1\n") << "Output"
            << "7" << QByteArray("[Setting]\nChar1=0\nOutput=7\n\n[Other]\nX=1\n");
        QTest::newRow("added to a section at the end without line break")
            << QByteArray("[Other]\nX=1\n[Setting]\nChar1=0") << "Output"
            << "7" << QByteArray("[Other]\nX=1\n[Setting]\nChar1=0\nOutput=7\n");
        QTest::newRow("section added at the end")
            << QByteArray("[Other]\nX=1") << "Output"
            << "7" << QByteArray("[Other]\nX=1\n[Setting]\nOutput=7\n");
        QTest::newRow("CR LF kept and used")
            << QByteArray("[Setting]\r\nChar1=0\r\nOutput=5\r\n") << "Output"
            << "7" << QByteArray("[Setting]\r\nChar1=0\r\nOutput=7\r\n");
        QTest::newRow("CR LF for an added key")
            << QByteArray("[Setting]\r\nChar1=0\r\n") << "Output"
            << "7" << QByteArray("[Setting]\r\nChar1=0\r\nOutput=7\r\n");
        QTest::newRow("a final CR completed to CR LF")
            << QByteArray("[Other]\r\nX=1\r\n[Setting]\r") << "Output"
            << "7" << QByteArray("[Other]\r\nX=1\r\n[Setting]\r\nOutput=7\r\n");
        QTest::newRow("byte-order mark stays")
            << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=5\n") << "Output"
            << "7" << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=7\n");
        QTest::newRow("only the first section of the name")
            << QByteArray("[Setting]\nA=1\n[Setting]\nOutput=5\n") << "Output"
            << "7" << QByteArray("[Setting]\nA=1\nOutput=7\n[Setting]\nOutput=5\n");
        QTest::newRow("empty value")
            << QByteArray("[Setting]\nExclusionChar=abc\n") << "ExclusionChar"
            << "" << QByteArray("[Setting]\nExclusionChar=\n");
        QTest::newRow("UTF-8 value") << QByteArray() << "ExclusionChar"
                                     << "ソ=[x]" << QByteArray("[Setting]\nExclusionChar=ソ=[x]\n");
    }
    void withValue() {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(ini::WithValue(content, u"Setting", key, value), expected);
    }

    void creatingTouchesNoFile() {
        TIniFile ini(Path());
        QCOMPARE(ini.ReadString(u"Setting", u"Output", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), 50);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char1", true), true);
        QVERIFY(Entries(dir_.path()).isEmpty());
    }

    void readsAndWritesTheFile() {
        TIniFile ini(Path());
        ini.WriteString(u"Setting", u"ExclusionChar", u"abc");
        ini.WriteInteger(u"Setting", u"Output", -16);
        ini.WriteBool(u"Setting", u"Char1", true);
        ini.WriteBool(u"Setting", u"Char2", false);
        QCOMPARE(ReadAll(Path()),
                 QByteArray("[Setting]\nExclusionChar=abc\nOutput=-16\nChar1=1\nChar2=0\n"));
        QCOMPARE(ini.ReadString(u"Setting", u"ExclusionChar", QString()), QStringLiteral("abc"));
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), -16);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char1", false), true);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char2", true), false);
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    void readIntegerAndBoolFallBack_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("2") << QByteArray("2") << 2 << true;
        QTest::newRow("-1") << QByteArray("-1") << -1 << true;
        QTest::newRow("0") << QByteArray("0") << 0 << false;
        QTest::newRow("yes") << QByteArray("yes") << 50 << true;
        QTest::newRow("empty") << QByteArray("") << 50 << true;
        QTest::newRow("0x20") << QByteArray("0x20") << 32 << true;
    }
    void readIntegerAndBoolFallBack() {
        QFETCH(QByteArray, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        WriteAll(Path(), "[Setting]\nK=" + stored + "\n");
        TIniFile ini(Path());
        QCOMPARE(ini.ReadInteger(u"Setting", u"K", 50), integer);
        // A value the rule rejects gives the default, here true.
        QCOMPARE(ini.ReadBool(u"Setting", u"K", true), boolean);
        QCOMPARE(ini.ReadBool(u"Setting", u"K", false), boolean && stored != "yes" && stored != "");
    }

    void unreadableFileGivesDefaults() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        TIniFile ini(Path());
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), 50);
    }

    // What the INI layer adds to a failed write: EIniFileException with the
    // file's name, and the file as it was, with nothing left beside it.
    // Failures that root cannot bypass.
    void failedWriteRaisesWithTheFileName_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a path through a regular file") << QStringLiteral("through file");
        QTest::newRow("a folder where the file should be") << QStringLiteral("folder");
        QTest::newRow("a pipe") << QStringLiteral("pipe");
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("a full disk") << QStringLiteral("full");
    }
    void failedWriteRaisesWithTheFileName() {
        QFETCH(QString, kind);
        const QByteArray old("[Setting]\nOutput=5\n");
        QString path = Path();
        std::optional<TFileSizeLimit> limit;
        if (kind == QLatin1String("through file")) {
            WriteAll(dir_.filePath(QStringLiteral("plain")), "x");
            path = dir_.filePath(QStringLiteral("plain/sortena.ini"));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        } else if (kind == QLatin1String("full")) {
            WriteAll(path, old);
            limit.emplace(old.size() - 2); // the new file, as long as the old, cannot be written
        } else {
            QVERIFY(MakeNonRegularFile(kind, path));
            QCOMPARE(TIniFile(path).ReadInteger(u"Setting", u"Output", 50), 50);
        }
        const QStringList before = Entries(dir_.path());
        ExpectWriteFails(path);
        limit.reset();
        QCOMPARE(Entries(dir_.path()), before);
        if (kind == QLatin1String("full"))
            QCOMPARE(ReadAll(path), old);
        if (kind == QLatin1String("through file"))
            QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
    }

    void valueWithLineBreakIsRefused() {
        WriteAll(Path(), "[Setting]\nOutput=5\n");
        TIniFile ini(Path());
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(u"Setting", u"ExclusionChar", u"a\nOutput=1"));
        QCOMPARE(ReadAll(Path()), QByteArray("[Setting]\nOutput=5\n"));
    }

    // A read-only file, or a folder where no file may be created, as a user
    // without the right to write them. Where neither can be written, the
    // failure is a permanent one.
    void noWriteAccess_data() {
        QTest::addColumn<int>("fileMode"); // -1: no file
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("result"); // 0 written, 1 failed, 3 failed for good
        QTest::newRow("read-only file in a writable folder") << 0444 << 0777 << 1;
        QTest::newRow("no file, folder not writable") << -1 << 0555 << 3;
        QTest::newRow("read-only file, folder not writable") << 0444 << 0555 << 3;
        QTest::newRow("writable file, folder not writable") << 0666 << 0555 << 0;
    }
    void noWriteAccess() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(int, result);
        const int expected = result;
        const bool written = expected == 0;
        const QByteArray old("[Setting]\nOutput=5\n");
        if (fileMode >= 0) {
            WriteAll(Path(), old);
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), mode_t(fileMode)) == 0);
        }
        // With 0555 nobody may write the folder, its owner included.
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), mode_t(folderMode)) == 0);
        const QString path = Path();
        const std::optional<int> outcome = RunInChild(true, [&] {
            TIniFile ini(path);
            try {
                ini.WriteString(u"Setting", u"Output", u"7");
            } catch (const EIniFileException &e) {
                if (e.Message() != path + QStringLiteral(" に書き込めません"))
                    return 2;
                return e.Permanent() ? 3 : 1;
            }
            return 0;
        });
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0700) == 0);
        if (!outcome)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*outcome, expected);
        QCOMPARE(Entries(dir_.path()),
                 fileMode >= 0 ? QStringList{QStringLiteral("sortena.ini")} : QStringList());
        if (fileMode >= 0)
            QCOMPARE(ReadAll(Path()), written ? QByteArray("[Setting]\nOutput=7\n") : old);
    }

    // Files written on Windows: UTF-8 with or without a byte-order mark,
    // UTF-16 LE with one, Shift_JIS. Each reads right, takes new values in
    // its own encoding and keeps every other line byte for byte.
    void encodings_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QByteArray();
        QTest::newRow("UTF-8 with a mark") << QStringLiteral("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16 LE") << QStringLiteral("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("Shift_JIS") << QStringLiteral("windows-31j") << QByteArray();
    }
    void encodings() {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        const auto encode = [&](const QString &text) {
            QStringEncoder encoder(qPrintable(encoding));
            return QByteArray(encoder.encode(text));
        };
        const QByteArray foreign =
            encode(QStringLiteral("; メモ：ソ表示\r\n[その他]\r\n鍵=値\r\n"));
        WriteAll(Path(),
                 mark + foreign +
                     encode(QStringLiteral("[Setting]\r\nExclusionChar=アソ\r\nOutput=5\r\n")));
        TIniFile ini(Path());
        QCOMPARE(ini.ReadString(u"Setting", u"ExclusionChar", {}), QStringLiteral("アソ"));
        QCOMPARE(ini.ReadString(u"その他", u"鍵", {}), QStringLiteral("値"));
        ini.WriteStrings(u"Setting", {{QStringLiteral("ExclusionChar"), QStringLiteral("イ\\")},
                                      {QStringLiteral("Output"), QStringLiteral("7")},
                                      {QStringLiteral("Char1"), QStringLiteral("1")}});
        QCOMPARE(ReadAll(Path()),
                 mark + foreign +
                     encode(QStringLiteral(
                         "[Setting]\r\nExclusionChar=イ\\\r\nOutput=7\r\nChar1=1\r\n")));
        QCOMPARE(ini.ReadString(u"Setting", u"ExclusionChar", {}), QStringLiteral("イ\\"));
    }

    // In a Shift_JIS file ア and ソ are 83 41 and 83 5C: read as bytes of
    // UTF-8 they would exclude "A" and "\".
    void shiftJisKatakanaExcludeNoAscii() {
        WriteAll(Path(), "[Setting]\r\nExclusionChar=\x83\x41\x83\x5c\r\n");
        const QString excluded =
            TIniFile(Path()).ReadString(u"Setting", u"ExclusionChar", QString());
        QCOMPARE(excluded, QStringLiteral("アソ"));
        for (const QChar ch : excluded)
            QVERIFY(ch.unicode() > 0x7F);
    }

    // A character that the file's encoding cannot hold fails the write and
    // leaves the file as it was; the keys before it are written.
    void characterTheEncodingCannotHold() {
        const QByteArray old("[Setting]\r\nExclusionChar=\x83\x41\r\nOutput=5\r\n");
        WriteAll(Path(), old);
        TIniFile ini(Path());
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(u"Setting", u"ExclusionChar", u"😀"));
        QCOMPARE(ReadAll(Path()), old);
        QVERIFY_THROWS_EXCEPTION(
            EIniFileException,
            ini.WriteStrings(u"Setting", {{QStringLiteral("Output"), QStringLiteral("9")},
                                          {QStringLiteral("ExclusionChar"), QStringLiteral("😀")},
                                          {QStringLiteral("Char1"), QStringLiteral("1")}}));
        QCOMPARE(ReadAll(Path()),
                 QByteArray("[Setting]\r\nExclusionChar=\x83\x41\r\nOutput=9\r\n"));
    }

    // A write of several keys replaces the file once: one sync of the file,
    // one of its folder.
    void oneReplacementForManyKeys() {
        WriteAll(Path(), "[Setting]\nOutput=5\n");
        static int syncs = 0;
        syncs = 0;
        runtime::SetSyncForTesting([](int fd) {
            ++syncs;
            return ::fsync(fd);
        });
        TIniFile ini(Path());
        QList<std::pair<QString, QString>> values;
        for (int i = 0; i < 10; ++i)
            values.append({QStringLiteral("Key%1").arg(i), QString::number(i)});
        ini.WriteStrings(u"Setting", values);
        runtime::SetSyncForTesting(nullptr);
        QCOMPARE(syncs, 2);
        QCOMPARE(ini.ReadInteger(u"Setting", u"Key9", -1), 9);
    }

    // Nothing a killed copy leaves behind makes the next write wait: not a
    // lock file of an older version (empty, or a folder), not a lock whose
    // holder was killed.
    void nothingLeftBehindBlocks_data() {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("empty lock file") << QStringLiteral("file");
        QTest::newRow("folder named as the lock") << QStringLiteral("folder");
        QTest::newRow("holder killed") << QStringLiteral("killed");
    }
    void nothingLeftBehindBlocks() {
        QFETCH(QString, leftover);
        const QString lock = Path() + QStringLiteral(".lock");
        if (leftover == QLatin1String("file"))
            WriteAll(lock, QByteArray());
        else if (leftover == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(lock));
        else
            QVERIFY(HoldFolderLockAndGetKilled(dir_.path()));
        QElapsedTimer timer;
        timer.start();
        TIniFile(Path()).WriteString(u"Setting", u"Output", u"7");
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(TIniFile(Path()).ReadInteger(u"Setting", u"Output", 0), 7);
    }

    // Only a write of the program's holds up a write: a user who may only
    // read the folder or the file can take no lock that a write waits for;
    // a write that holds its lock (stopped, say) makes the next one give up
    // after the wait with the message, the file as it was, and so does one
    // that holds the folder where no file is yet.
    void locks_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("stored");
        QTest::newRow("another user, the folder, read-only")
            << QStringLiteral("folder") << true << true;
        QTest::newRow("another user, flock on the file, read-only")
            << QStringLiteral("flock file") << true << true;
        QTest::newRow("a write holding the file") << QStringLiteral("writer") << true << false;
        QTest::newRow("a write holding the folder, no file yet")
            << QStringLiteral("writer") << false << false;
    }
    void locks() {
        QFETCH(QString, holder);
        QFETCH(bool, fileExists);
        QFETCH(bool, stored);
        const QByteArray old = "[Setting]\nOutput=5\n";
        if (fileExists) {
            WriteAll(Path(), old);
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), 0644) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0);
        const QByteArray folder = QFile::encodeName(dir_.path());
        const QByteArray file = QFile::encodeName(Path());
        const TFilePath filePath = TFilePath::FromPath(Path());
        const pid_t pid = HoldInChild(holder != QLatin1String("writer"), [&] {
            if (holder == QLatin1String("folder")) {
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
                return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            }
            if (holder == QLatin1String("flock file")) {
                const int fd = ::open(file.constData(), O_RDONLY);
                return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            }
            // Kept open by the lock's holder, which never lets it go.
            return (new TFileLock(filePath, 0))->Locked();
        });
        QVERIFY(pid > 0);
        QElapsedTimer timer;
        timer.start();
        if (stored) {
            TIniFile(Path()).WriteString(u"Setting", u"Output", u"7");
            QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(TIniFile(Path()).ReadInteger(u"Setting", u"Output", 0), 7);
        } else {
            ExpectWriteFails(Path());
            QVERIFY2(timer.elapsed() >= 1900, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(QFileInfo::exists(Path()), fileExists);
            if (fileExists)
                QCOMPARE(ReadAll(Path()), old);
        }
        EndChild(pid);
        QVERIFY(::chmod(folder.constData(), 0700) == 0);
    }

    // A write waits through a line of others' writes that together take
    // longer than the wait, as long as one ends now and then: here one
    // copy keeps the lock for three seconds and changes the file twice a
    // second (as the system wakes waiters in no set order, one write can
    // lose the lock to others that many times); a write that holds the lock
    // and changes nothing makes the next give up after the wait (locks).
    void aLineOfWritesIsWaitedThrough() {
        WriteAll(Path(), "[Setting]\nOutput=5\n");
        const TFilePath filePath = TFilePath::FromPath(Path());
        const QByteArray file = QFile::encodeName(Path());
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t pid = fork();
        if (pid == 0) {
            const TFileLock lock(filePath, 0);
            const int fd = ::open(file.constData(), O_WRONLY);
            if (!lock.Locked() || fd < 0 || ::write(ready[1], "x", 1) != 1)
                _exit(1);
            for (int change = 0; change < 6; ++change) {
                ::usleep(500000);
                if (::pwrite(fd, "[Setting]\nOutput=6\n", 19, 0) != 19)
                    _exit(1);
            }
            _exit(0);
        }
        QVERIFY(pid > 0);
        char byte = 0;
        const bool held = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        if (!held)
            ::waitpid(pid, nullptr, 0);
        QVERIFY(held);
        QElapsedTimer timer;
        timer.start();
        TIniFile(Path()).WriteString(u"Setting", u"Output", u"7");
        QVERIFY2(timer.elapsed() >= 2500, qPrintable(QString::number(timer.elapsed())));
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(TIniFile(Path()).ReadInteger(u"Setting", u"Output", 0), 7);
    }

    // In an install folder others may enter but not list (0711), eight
    // copies of another user writing into the settings file at once
    // (directly, as the folder takes no new file) keep every key and every
    // line they do not write.
    void sharedInstallWithUnlistableFolder() {
        if (::geteuid() != 0)
            QSKIP("Only root can lay out a shared install for another user");
        const QByteArray folder = QFile::encodeName(dir_.path());
        WriteAll(Path(), "[Setting]\nOutput=5\n\n[Other]\nKept=yes\n");
        QVERIFY(::chown(QFile::encodeName(Path()).constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(folder.constData(), 0711) == 0);
        constexpr int kWriters = 8;
        constexpr int kWrites = 20;
        QList<pid_t> children;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                if (!BecomeUser(kNobody))
                    _exit(1);
                _exit(ResultOf([&] {
                    TIniFile ini(Path());
                    for (int n = 0; n < kWrites; ++n)
                        ini.WriteStrings(u"Setting",
                                         {{QStringLiteral("W%1").arg(w), QString::number(n)},
                                          {QStringLiteral("Output"), QString::number(w)}});
                    return 0;
                }));
            }
            QVERIFY(pid > 0);
            children.append(pid);
        }
        for (const pid_t pid : children) {
            int status = 0;
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        QVERIFY(::chmod(folder.constData(), 0700) == 0);
        const QByteArray content = ReadAll(Path());
        const TIniFile ini(Path());
        for (int w = 0; w < kWriters; ++w)
            QCOMPARE(ini.ReadInteger(u"Setting", QStringLiteral("W%1").arg(w), -1), kWrites - 1);
        QCOMPARE(ini.ReadString(u"Other", u"Kept", {}), QStringLiteral("yes"));
        QVERIFY2(!content.contains('\0') && !content.contains('\r') && content.count('\n') == 13,
                 content.constData());
    }

    // A reader never sees a direct write half-way: read while another
    // copy writes 500 times (shrinking and growing the file in turn), the
    // file is always exactly the old settings or the new.
    void readersSeeWholeVersions() {
        QByteArray tail = "\n[Other]\n";
        for (int i = 0; tail.size() < 2000; ++i)
            tail += "Line" + QByteArray::number(i) + "=something the program never writes\n";
        const QByteArray longer = "[Setting]\nExclusionChar=" + QByteArray(300, 'a') + "\n" + tail;
        const QByteArray shorter = "[Setting]\nExclusionChar=x\n" + tail;
        WriteAll(Path(), longer);
        // A second name: every write is a direct one.
        QVERIFY(::link(QFile::encodeName(Path()).constData(),
                       QFile::encodeName(Path() + QStringLiteral(".2")).constData()) == 0);
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(Path()).constData(), &before) == 0);
        const pid_t writer = fork();
        if (writer == 0) {
            _exit(ResultOf([&] {
                TIniFile ini(Path());
                for (int n = 0; n < 500; ++n)
                    ini.WriteString(u"Setting", u"ExclusionChar",
                                    n % 2 == 0 ? QStringLiteral("x") : QString(300, u'a'));
                return 0;
            }));
        }
        QVERIFY(writer > 0);
        const TFilePath filePath = TFilePath::FromPath(Path());
        int reads = 0;
        int mixed = 0;
        int status = 0;
        while (waitpid(writer, &status, WNOHANG) == 0) {
            const std::optional<QByteArray> content = ReadBetweenWrites(filePath, 2000);
            ++reads;
            if (!content || (*content != longer && *content != shorter))
                ++mixed;
        }
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(Path()).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        qInfo("%d reads during 500 direct writes, %d neither the old settings nor the new", reads,
              mixed);
        QVERIFY(reads > 0);
        QCOMPARE(mixed, 0);
        QCOMPARE(ReadAll(Path()), longer);
    }

    // Eight copies writing together: no key is lost and every write gets
    // its turn within the program's wait (none fails for want of the lock),
    // whether they close once at the same moment or write back to back.
    void eightWriters_data() {
        QTest::addColumn<int>("writes");
        QTest::newRow("a few writes each, at once") << 3;
        QTest::newRow("back to back") << 300;
    }
    void eightWriters() {
        QFETCH(int, writes);
        const QString path = Path();
        constexpr int kWriters = 8;
        QList<pid_t> children;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                int code = 0;
                try {
                    TIniFile ini(path);
                    for (int n = 0; n < writes; ++n) {
                        QList<std::pair<QString, QString>> values;
                        for (int k = 0; k < 10; ++k)
                            values.append(
                                {QStringLiteral("W%1K%2").arg(w).arg(k), QString::number(n)});
                        ini.WriteStrings(u"Setting", values);
                    }
                } catch (...) {
                    code = 2;
                }
                _exit(code);
            }
            QVERIFY(pid > 0);
            children.append(pid);
        }
        // Every writer is waited for before any is checked, so that none
        // outlives a failed check and writes into the next test's file.
        QList<int> statuses;
        for (const pid_t pid : children) {
            int status = 0;
            statuses.append(waitpid(pid, &status, 0) == pid ? status : -1);
        }
        for (const int status : statuses) {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        TIniFile ini(path);
        for (int w = 0; w < kWriters; ++w)
            for (int k = 0; k < 10; ++k)
                QCOMPARE(ini.ReadInteger(u"Setting", QStringLiteral("W%1K%2").arg(w).arg(k), -1),
                         writes - 1);
    }

    // A direct write (the file has a second name) killed at
    // any step leaves a file that reads as the old settings or the new ones,
    // with its other lines as they were; shrinking or growing.
    void killAtEveryStepOfADirectIniWrite_data() {
        QTest::addColumn<QString>("oldExclusions");
        QTest::addColumn<QString>("newExclusions");
        QTest::newRow("shrinking")
            << QStringLiteral("a much longer text of exclusions") << QStringLiteral("x");
        QTest::newRow("growing") << QStringLiteral("x")
                                 << QStringLiteral("a much longer text of exclusions");
    }
    void killAtEveryStepOfADirectIniWrite() {
        QFETCH(QString, oldExclusions);
        QFETCH(QString, newExclusions);
        const QByteArray old = "[Setting]\nChar1=0\nExclusionChar=" + oldExclusions.toUtf8() +
                               "\nOutput=5\n\n[Other]\nKept=yes\n";
        WriteAll(Path(), old);
        QVERIFY(::link(QFile::encodeName(Path()).constData(),
                       QFile::encodeName(Path() + QStringLiteral(".2")).constData()) == 0);
        const QString path = Path();
        const QList<std::pair<QString, QString>> values = {
            {QStringLiteral("Char1"), QStringLiteral("1")},
            {QStringLiteral("ExclusionChar"), newExclusions},
            {QStringLiteral("Output"), QStringLiteral("7")}};
        QSet<QString> seen;
        const std::optional<int> kills = KillAtEveryStep(
            runtime::SetDirectWriteStepForTesting,
            [&] {
                TIniFile(path).WriteStrings(u"Setting", values);
                return 0;
            },
            [&](bool) {
                const TIniFile ini(path);
                const QString read = QStringLiteral("%1 %2 %3 %4")
                                         .arg(ini.ReadString(u"Setting", u"Char1", {}),
                                              ini.ReadString(u"Setting", u"ExclusionChar", {}),
                                              ini.ReadString(u"Setting", u"Output", {}),
                                              ini.ReadString(u"Other", u"Kept", {}));
                seen.insert(read);
                WriteAll(path, old);
                return read == QStringLiteral("0 %1 5 yes").arg(oldExclusions) ||
                       read == QStringLiteral("1 %1 7 yes").arg(newExclusions);
            });
        QVERIFY(kills.has_value());
        QVERIFY(*kills >= 4);
        QCOMPARE(seen.size(), 2);
    }

    // Two processes writing different keys at once lose none of them.
    void concurrentWritersKeepEveryKey() {
        const QString path = Path();
        constexpr int kKeys = 40;
        auto writer = [&](char prefix) {
            return [&, prefix] {
                TIniFile ini(path);
                for (int i = 0; i < kKeys; ++i)
                    ini.WriteInteger(u"Setting",
                                     QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(i), i);
                return 0;
            };
        };
        const pid_t first = fork();
        if (first == 0) {
            int code = 1;
            try {
                code = writer('A')();
            } catch (...) {
            }
            _exit(code);
        }
        QVERIFY(first > 0);
        const std::optional<int> second = RunInChild(false, writer('B'));
        int status = 0;
        QCOMPARE(waitpid(first, &status, 0), first);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(second, std::optional<int>(0));

        TIniFile ini(path);
        for (const char prefix : {'A', 'B'})
            for (int i = 0; i < kKeys; ++i)
                QCOMPARE(ini.ReadInteger(u"Setting",
                                         QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(i),
                                         -1),
                         i);
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_IniFile.moc"
