// The command-line program as a script on Unix runs it: written to a
// device, given names that are no text, refused a target, cut off by a
// closed pipe or a full standard output, given its account names by a pipe,
// a named pipe or an input that never ends.
#include "support/ChildProcess.h"
#include "support/CliRun.h"
#include "support/Files.h"

#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SORTENA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORTENA_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// What keeps a run of the program within 512 MiB of address space (binding
// root as well), so that one that held all of an endless input would fail;
// nothing under AddressSanitizer, which reserves terabytes for itself.
QString AddressSpaceLimit() {
#ifdef SORTENA_ADDRESS_SANITIZER
    return {};
#else
    return QStringLiteral("ulimit -v 524288; ");
#endif
}

} // namespace

class TestCliUnix : public QObject {
    Q_OBJECT

    TCliCopy cli_;

private slots:
    void initTestCase() { QVERIFY(cli_.Make()); }

    // Help and version that cannot be written are failed writes.
    void helpToAFullOutput() {
        for (const char *option : {"--help", "--version"}) {
            const TRun full = cli_.Shell(QStringLiteral("\"$1\" %1 > /dev/full").arg(option));
            QCOMPARE(full.status, 1);
            QVERIFY2(full.error.contains(QStringLiteral("Standard output cannot be written")),
                     qPrintable(full.error));
        }
    }

    // A character device is written to as the shell's > would: no
    // replacement, no change of mode.
    void outputToADevice() {
        struct stat before {};
        QCOMPARE(::stat("/dev/null", &before), 0);
        const TRun run = cli_.Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("-o"),
                                   QStringLiteral("/dev/null")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        struct stat after {};
        QCOMPARE(::stat("/dev/null", &after), 0);
        QVERIFY(S_ISCHR(after.st_mode));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }

    // Names are bytes: two names that are no text each get a file of their
    // own, under exactly their name.
    void outputNamesAsBytes() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const TRun run =
            cli_.Shell(QStringLiteral("cd \"$2\" && \"$1\" -n 1 -o \"$(printf 'bad\\377.txt')\" && "
                                      "\"$1\" -n 2 -o \"$(printf 'bad\\376.txt')\""),
                       {}, {work.path()});
        QCOMPARE(run.status, 0);
        const QByteArray folder = QFile::encodeName(work.path());
        struct stat st {};
        QCOMPARE(::stat((folder + "/bad\xff.txt").constData(), &st), 0);
        QCOMPARE(qint64(st.st_size), qint64(10));
        QCOMPARE(::stat((folder + "/bad\xfe.txt").constData(), &st), 0);
        QCOMPARE(qint64(st.st_size), qint64(20));
    }

    // A settings file under a name that is no text is read as named.
    void settingsNamedAsBytes() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QByteArray settings = "[Setting]\nChar3=1\nPasswordLengthFixed=12\nOutput=3\n";
        const QByteArray name = QFile::encodeName(work.path()) + "/set\xff.ini";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, settings.constData(), std::size_t(settings.size())),
                 ssize_t(settings.size()));
        QCOMPARE(::close(fd), 0);
        // Qt cannot name it to remove it with the folder.
        const std::unique_ptr<const char, int (*)(const char *)> removed(name.constData(),
                                                                         ::unlink);
        const TRun run = cli_.Shell(
            QStringLiteral("cd \"$2\" && \"$1\" --settings \"$(printf 'set\\377.ini')\""), {},
            {work.path()});
        QCOMPARE(run.status, 0);
        static const QRegularExpression twelveDigits(QStringLiteral("^([0-9]{12}\n){3}$"));
        QVERIFY2(twelveDigits.match(QString::fromLatin1(run.out)).hasMatch(), run.out.constData());
    }

    // The window's refusals, a case each: no file written, an earlier one
    // kept as it was, nothing half-written left behind.
    void outputRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // the C library's text, in C.UTF-8
        QTest::newRow("a folder where the file should be")
            << QStringLiteral("folder") << QStringLiteral("Is a directory");
        QTest::newRow("a path through a regular file")
            << QStringLiteral("through file") << QStringLiteral("Not a directory");
        QTest::newRow("file size limit reached midway")
            << QStringLiteral("size limit") << QStringLiteral("File too large");
        QTest::newRow("another user's link in a shared folder")
            << QStringLiteral("link") << QStringLiteral("Permission denied");
    }
    void outputRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString earlier = work.filePath(QStringLiteral("earlier.txt"));
        WriteAll(earlier, "an earlier list\r\n");
        QString target = work.filePath(QStringLiteral("list.txt"));
        QString script = QStringLiteral("exec \"$1\" -c l -n 200000 -l 64 -o \"$2\"");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("list.txt")));
        } else if (kind == QLatin1String("through file")) {
            target = earlier + QStringLiteral("/list.txt");
        } else if (kind == QLatin1String("size limit")) {
            // About 13 MB asked for, 1 MB allowed: binds root as well.
            target = earlier;
            script = QStringLiteral("ulimit -f 1024; ") + script;
        } else {
            if (::geteuid() != 0)
                QSKIP("only root can plant another user's link");
            const QString shared = work.filePath(QStringLiteral("shared"));
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("shared")));
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
            QVERIFY(::chmod(QFile::encodeName(work.path()).constData(), 0755) == 0);
            target = shared + QStringLiteral("/list.txt");
            const QByteArray link = QFile::encodeName(target);
            QVERIFY(::symlink(QFile::encodeName(earlier).constData(), link.constData()) == 0);
            QVERIFY(::lchown(link.constData(), kOtherUser, kOtherUser) == 0);
        }
        const TRun run =
            cli_.Run({QStringLiteral("-c"), script, QStringLiteral("sh"), cli_.program, target},
                     QStringLiteral("bash"));
        QCOMPARE(run.status, 1);
        QVERIFY2(
            run.error.contains(
                QStringLiteral("The passwords could not be saved to %1: %2").arg(target, reason)),
            qPrintable(run.error));
        QCOMPARE(ReadAll(earlier), QByteArray("an earlier list\r\n"));
        // Nothing else in the folders: no temporary file left.
        QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(work.path()).entryList(all).size(),
                 kind == QLatin1String("folder") || kind == QLatin1String("link") ? 2 : 1);
        if (kind == QLatin1String("link"))
            QCOMPARE(QDir(work.filePath(QStringLiteral("shared"))).entryList(all).size(), 1);
    }

    // A reader that goes away (head) ends the program quietly, with status
    // 0, however many passwords were asked for.
    void closedPipe() {
        const TRun run = cli_.Shell(QStringLiteral(
            "\"$1\" -c l -n 10000000 -l 128 | head -n 2 | wc -l; echo \"${PIPESTATUS[0]}\""));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("2\n0\n"));
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    }

    // Names from whatever their path names but a folder, read once from
    // start to end; a named pipe's writer is ended where it was never read.
    void namesFromAnyInput_data() {
        QTest::addColumn<QString>("script"); // $1 the program, $2 a folder of the test's
        QTest::newRow("a pipe, as <(...) gives it")
            << QStringLiteral("\"$1\" -c d -f csv --names <(printf 'a\\nb\\n')");
        QTest::newRow("/dev/stdin, a pipe")
            << QStringLiteral("printf 'a\\nb\\n' | \"$1\" -c d -f csv --names /dev/stdin");
        QTest::newRow("a named pipe")
            << QStringLiteral("mkfifo \"$2/names\" || exit 9; printf 'a\\nb\\n' > \"$2/names\" & "
                              "\"$1\" -c d -f csv --names \"$2/names\"; status=$?; "
                              "kill $! 2>/dev/null; wait; exit $status");
        QTest::newRow("a link to a file") << QStringLiteral(
            "printf 'a\\r\\nb' > \"$2/names.txt\" && ln -s names.txt \"$2/link\" && "
            "\"$1\" -c d -f csv --names \"$2/link\"");
    }
    void namesFromAnyInput() {
        QFETCH(QString, script);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const TRun run = cli_.Shell(script, {}, {work.path()});
        QVERIFY2(run.status == 0, qPrintable(run.error));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^name,password\r\na,[0-9]{8}\r\nb,[0-9]{8}\r\n$"))
                .match(QString::fromLatin1(run.out))
                .hasMatch(),
            run.out.constData());
    }

    // What cannot give names is refused with its reason, and an input that
    // never ends at the first line past the limits, within a small address
    // space: no list is written.
    void namesInputRefused_data() {
        QTest::addColumn<QString>("script"); // $2 the test's folder, $3 the list
        QTest::addColumn<QString>("error");  // %1 the test's folder
        const QString run = QStringLiteral("exec \"$1\" -f csv -o \"$3\" --names");
        QTest::newRow("a missing file")
            << run + QStringLiteral(" \"$2/missing.txt\"")
            << QStringLiteral("The names cannot be read from %1/missing.txt: No such file or "
                              "directory");
        QTest::newRow("a folder") << run + QStringLiteral(" \"$2\"")
                                  << QStringLiteral("%1 is a folder: the names are read from a "
                                                    "file, or - for standard input.");
        // Zeros as a pipe gives them (/dev/zero may be closed to users), in
        // a subshell whose address space is limited.
        const QString zeros = QStringLiteral("yes '' | tr '\\n' '\\0'");
        const QString limited = QStringLiteral("(%1%2 ").arg(AddressSpaceLimit(), run);
        QTest::newRow("zeros on standard input")
            << QStringLiteral("%1 | %2-)").arg(zeros, limited)
            << QStringLiteral("Line 1 of standard input holds a control character.");
        QTest::newRow("zeros from a named pipe")
            << QStringLiteral("mkfifo \"$2/zeros\" || exit 9; %1 > \"$2/zeros\" & "
                              "%2\"$2/zeros\"); status=$?; kill $! 2>/dev/null; wait; "
                              "exit $status")
                   .arg(zeros, limited)
            << QStringLiteral("Line 1 of %1/zeros holds a control character.");
        QTest::newRow("names without end")
            << QStringLiteral("yes | %1-)").arg(limited)
            << QStringLiteral("standard input holds more than 10000000 names.");
        QTest::newRow("a line without end")
            << QStringLiteral("yes a | tr -d '\\n' | %1-)").arg(limited)
            << QStringLiteral("Line 1 of standard input is longer than 32767 UTF-16 units, the "
                              "most a spreadsheet cell holds.");
    }
    void namesInputRefused() {
        QFETCH(QString, script);
        QFETCH(QString, error);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString list = work.filePath(QStringLiteral("list.csv"));
        const TRun run = cli_.Shell(script, {}, {work.path(), list});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.error.contains(error.replace(QLatin1String("%1"), work.path())),
                 qPrintable(run.error));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(list));
    }

    // A standard output that cannot take the list is a failed write.
    void fullStandardOutput() {
        const TRun run = cli_.Shell(QStringLiteral("\"$1\" -c l -n 10 > /dev/full"));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains(
                     QStringLiteral("Standard output cannot be written: No space left on device")),
                 qPrintable(run.error));
    }
};

QTEST_GUILESS_MAIN(TestCliUnix)
#include "test_cli.moc"
