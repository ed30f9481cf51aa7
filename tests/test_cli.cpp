// The command-line program as a script runs it: a copy of the built program
// in a folder of its own, with or without the window's settings file beside
// it.
#include "CharClasses.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A status of -1 stays when the program could not start, crashed or ran out of time; out and error
// are then empty. Output is kept as bytes so that line ends can be compared exactly.
struct TRun {
    int status = -1;
    QByteArray out;
    QString error;
};

// A string view need not end in a null character, so its length is passed along.
QString Chars(std::u16string_view chars) {
    return QString::fromUtf16(chars.data(), qsizetype(chars.size()));
}

// The characters that `classes` (a -c set) allows.
QString Allowed(const QString &classes) {
    // A letter's place in "luds" is its index in CharClasses: "us" takes entries 1 and 3. The
    // order of letters in the argument does not matter.
    QString allowed;
    const QString letters = QStringLiteral("luds");
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (classes.contains(letters[i]))
            allowed += Chars(CharClasses[std::size_t(i)]);
    return allowed;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Both paths are set once, in initTestCase. The settings file itself exists only while a test
    // has put it there.
    QString program_;
    QString settings_;

    // Runs the program (or `program`) in a C.UTF-8 locale, English, or with
    // `language` as LANGUAGE.
    TRun Run(const QStringList &arguments, const QString &program = {},
             const QString &language = {}) {
        QProcess process;
        // The caller's own language variables are removed first; otherwise the messages compared
        // below would depend on the machine that runs the tests.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!language.isEmpty())
            environment.insert(QStringLiteral("LANGUAGE"), language);
        process.setProcessEnvironment(environment);
        process.start(program.isEmpty() ? program_ : program, arguments);
        // Ends the child's standard input, so that a program that reads it meets the end and does
        // not wait.
        process.closeWriteChannel();
        TRun run;
        // Covers a failed start, the timeout and death by a signal alike. A process still running
        // is killed when the QProcess goes out of scope.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        // waitForFinished has collected the output while it waited, so even a list larger than a
        // pipe's buffer is whole here.
        run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.error = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Runs bash with `script`, the program's path as $1.
    TRun Shell(const QString &script, const QString &language = {}, const QStringList &more = {}) {
        // After -c and the script, bash takes "sh" as $0, the program as $1 and `more` from $2 on.
        // Paths passed this way need no quoting inside the script text.
        return Run(QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), program_} + more,
                   QStringLiteral("bash"), language);
    }

private slots:
    // Qt Test runs this before any other slot, data functions included, and runs no test if it
    // fails.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        program_ = folder_.filePath(QStringLiteral("sortena-cli"));
        settings_ = folder_.filePath(QStringLiteral("sortena.ini"));
        QVERIFY(QFile::copy(QStringLiteral(SORTENA_CLI), program_));
    }
    // Runs after every data row too, so a row without settings does not find the file of the row
    // before. The result is ignored because there is often no file to remove.
    void cleanup() { QFile::remove(settings_); }

    // Each argument line with the settings file beside the program: the
    // exit status, then either the passwords' shape or the error.
    void arguments_data() {
        QTest::addColumn<QByteArray>("settings"); // beside the program; none when empty
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QString>("error");

        // LengthKind=1 selects the range, so the fixed length of 8 has no effect here. The range
        // bounds are stored in reverse, 20 before 12.
        const QByteArray chosen = "[Setting]\nChar1=1\nChar2=0\nChar3=1\nChar4=0\n"
                                  "ExclusionChar=abc\nLengthKind=1\nPasswordLengthFixed=8\n"
                                  "PasswordLengthStart=20\nPasswordLengthEnd=12\nOutput=100\n";
        const QString similar = Chars(SimilarChars);
        const auto args = [](const char *line) {
            return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        };

        // What the window would make; without its file, every class.
        QTest::newRow("first try: no settings file")
            << QByteArray() << args("") << 0 << 50 << 8 << 8 << "luds"
            << ""
            << "";
        // The count of 50 and the length of 8 are the defaults; only the classes change.
        QTest::newRow("window defaults, one class")
            << QByteArray() << args("-c l") << 0 << 50 << 8 << 8 << "l"
            << ""
            << "";
        // The stored range of 20 and 12 is put in order, and its upper bound is not reached:
        // lengths run from 12 to 19. A range given with -r includes both bounds.
        QTest::newRow("the settings beside it")
            << chosen << args("") << 0 << 100 << 12 << 19 << "ld"
            << "abc"
            << "";
        // Nothing of the stored file remains: count, length, classes and exclusions each come from
        // the line.
        QTest::newRow("every option over them")
            << chosen << args("-n 7 -l 30 -c us -x XYZ") << 0 << 7 << 30 << 30 << "us"
            << "XYZ"
            << "";
        QTest::newRow("long forms and = values")
            << chosen << args("--count=3 --length=128 --classes=s --exclude=!?") << 0 << 3 << 128
            << 128 << "s"
            << "!?"
            << "";
        // Each value follows its letter with neither a space nor an equals sign.
        QTest::newRow("compact short forms")
            << QByteArray() << args("-n5 -l9 -cd") << 0 << 5 << 9 << 9 << "d"
            << ""
            << "";
        // 500 passwords of at least 12 characters make 6000 or more, enough for arguments() to
        // demand that every character still allowed turns up.
        QTest::newRow("look-alikes added to the stored exclusions")
            << chosen << args("-s -n 500") << 0 << 500 << 12 << 19 << "ld"
            << QStringLiteral("abc") + similar << "";
        QTest::newRow("range, both bounds included")
            << QByteArray() << args("-c lu -r 12-20 -n 300") << 0 << 300 << 12 << 20 << "lu"
            << ""
            << "";
        // Only 6 to 9 may appear. If the second -x replaced the first, 0, 1 and 2 would show up.
        QTest::newRow("exclusions of two -x added up")
            << QByteArray() << args("-c d -x 012 -x 345 -n 300") << 0 << 300 << 8 << 8 << "d"
            << "012345"
            << "";
        QTest::newRow("-o - is standard output")
            << QByteArray() << args("-c u -o - -n 3") << 0 << 3 << 8 << 8 << "u"
            << ""
            << "";
        // Equal bounds are a valid range, not an empty one.
        QTest::newRow("range of one length")
            << QByteArray() << args("-c lu -r 16-16") << 0 << 50 << 16 << 16 << "lu"
            << ""
            << "";
        // The file names only Char3, and only digits are expected: a class absent from an existing
        // file is off, while with no file at all every class is on.
        QTest::newRow("stored numbers clamped as the window shows them")
            << QByteArray("[Setting]\nChar3=1\nPasswordLengthFixed=500\nOutput=60000\n") << args("")
            << 0 << 50000 << 128 << 128 << "d"
            << ""
            << "";
        // The limit of 50000 applies to the stored count; -n may go beyond it.
        QTest::newRow("more than the window's limit, over several blocks")
            << QByteArray() << args("-c lud -n 70000") << 0 << 70000 << 8 << 8 << "lud"
            << ""
            << "";
        // Count and length must fall back to 50 and 8. The class is given on the line, so the row
        // does not depend on what Char1=x is read as.
        QTest::newRow("broken settings file: the window's defaults")
            << QByteArray("\xff\xfe garbage\n[Setting\nChar1=x\n") << args("-c u") << 0 << 50 << 8
            << 8 << "u"
            << ""
            << "";

        // Usage errors: status 2, nothing on standard output.
        const auto usage = [&](const char *name, const QByteArray &settings, const char *line,
                               const QString &error) {
            // The zeros and empty strings only fill the columns: arguments() returns before it
            // looks at them when the status is not 0.
            QTest::newRow(name) << settings << args(line) << 2 << 0 << 0 << 0 << ""
                                << "" << error;
        };
        // Every usage error is read in-process (test_CliArguments); here the
        // way one reaches a script.
        usage("unknown option", chosen, "--bogus", QStringLiteral("Unknown option: --bogus"));
        // A settings file named on the line must be readable, while a missing one beside the
        // program just means the defaults.
        usage("missing settings file", chosen, "--settings /nonexistent/sortena.ini",
              QStringLiteral("The settings file cannot be read: /nonexistent/sortena.ini"));
        // The message names the file that was read. settings_ already has its value, because
        // initTestCase runs before this function.
        usage("stored settings choose no class", QByteArray("[Setting]\nChar1=0\n"), "",
              QStringLiteral("The settings in %1 choose no characters for the passwords; "
                             "choose them with -c")
                  .arg(settings_));
    }
    void arguments() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        QFETCH(QString, classes);
        QFETCH(QString, excluded);
        QFETCH(QString, error);
        // Empty settings mean that no file is made, which is not the same case as an empty file.
        if (!settings.isEmpty())
            WriteAll(settings_, settings);

        const TRun run = Run(arguments);
        QCOMPARE(run.status, status);
        // A refused line must leave standard output empty, so a script that pipes it gets no
        // partial list. The error goes to standard error together with a pointer to the help.
        if (status != 0) {
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.error.contains(error), qPrintable(run.error));
            QVERIFY(run.error.contains(QStringLiteral("Run sortena-cli --help")));
            return;
        }
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QVERIFY(run.out.endsWith('\n') && !run.out.contains('\r'));
        // The last line feed is cut off first; otherwise split would add an empty entry and
        // "a\nb\n" would count as three lines.
        const QList<QByteArray> lines = run.out.chopped(1).split('\n');
        QCOMPARE(lines.size(), count);
        QString usable = Allowed(classes);
        // What remains is the exact set that every character of the output must belong to.
        for (const QChar c : excluded)
            usable.remove(c);
        QString seen;
        for (const QByteArray &line : lines) {
            QVERIFY2(line.size() >= shortest && line.size() <= longest, line.constData());
            for (const char c : line)
                QVERIFY2(usable.contains(QLatin1Char(c)), line.constData());
        }
        // In a large enough list every usable character turns up.
        if (qint64(count) * shortest > 5000) {
            // 50 passwords of 8 make only 400 characters, where one could be missing by chance, so
            // short lists skip this. 70000 of 8 make 560000, where a missing character means that
            // it is never drawn.
            for (const QChar c : usable)
                QVERIFY2(run.out.contains(char(c.unicode())), qPrintable(QString(c)));
        }
    }

    // --settings reads another file in place of the one beside the program,
    // and neither is ever written.
    void settingsOption() {
        // The two files differ in class, count and length, so a value taken from the wrong one
        // shows: 9 passwords of letters here, 4 of eleven digits there.
        WriteAll(settings_, "[Setting]\nChar1=1\nOutput=9\n");
        const QString other = folder_.filePath(QStringLiteral("other.ini"));
        WriteAll(other, "[Setting]\nChar3=1\nOutput=4\nPasswordLengthFixed=11\n");
        const TRun run = Run({QStringLiteral("--settings"), other});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 4);
        // Anchored at both ends, so the pattern covers the whole output and not just one matching
        // line.
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9]{11}\n){4}$"))
                    .match(QString::fromLatin1(run.out))
                    .hasMatch());
        // Compared byte for byte, since a rewrite with the same values could still change the
        // order or add keys.
        QCOMPARE(ReadAll(settings_), QByteArray("[Setting]\nChar1=1\nOutput=9\n"));
        QCOMPARE(ReadAll(other),
                 QByteArray("[Setting]\nChar3=1\nOutput=4\nPasswordLengthFixed=11\n"));
    }

    void crlfAndHelp() {
        const TRun crlf = Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("--crlf"),
                               QStringLiteral("-n"), QStringLiteral("3")});
        QCOMPARE(crlf.status, 0);
        // Without a settings file the length is the default 8, and each line, the last included,
        // ends in CR LF.
        QVERIFY(QRegularExpression(QStringLiteral("^([a-z]{8}\r\n){3}$"))
                    .match(QString::fromLatin1(crlf.out))
                    .hasMatch());

        const TRun help = Run({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        const QString text = QString::fromUtf8(help.out);
        QVERIFY(text.startsWith(QStringLiteral("Usage: sortena-cli [OPTION]...\n")));
        // Looks for the option names alone, so the wording of the help may change without touching
        // this test.
        for (const char *option : {"--count", "--length", "--range", "--classes", "--exclude",
                                   "--no-similar", "--output", "--crlf", "--settings", "--version"})
            QVERIFY2(text.contains(QLatin1String(option)), option);

        const TRun version = Run({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("sortena-cli 1.0.0.0\n"));

        // Help and version that cannot be written are failed writes.
        for (const char *option : {"--help", "--version"}) {
            // Every write to /dev/full fails for lack of space. Only %1 is filled in by arg();
            // "$1" is left for the shell, which puts the program's path there.
            const TRun full = Shell(QStringLiteral("\"$1\" %1 > /dev/full").arg(option));
            QCOMPARE(full.status, 1);
            QVERIFY2(full.error.contains(QStringLiteral("Standard output cannot be written")),
                     qPrintable(full.error));
        }
    }

    // The user's language as LANGUAGE (or LC_ALL, LC_MESSAGES, LANG) gives
    // it: Japanese where asked for, English otherwise.
    void languages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("error");
        // An empty language leaves LANGUAGE unset, so only LC_ALL=C.UTF-8 speaks.
        QTest::newRow("C") << QString() << QStringLiteral("Usage: sortena-cli [OPTION]...")
                           << QStringLiteral("Unknown option: -z");
        // LC_ALL is still C.UTF-8 in this row, so LANGUAGE alone has to bring the Japanese text.
        QTest::newRow("LANGUAGE=ja")
            << QStringLiteral("ja") << QStringLiteral("使い方: sortena-cli [オプション]...")
            << QStringLiteral("不明なオプションです: -z");
    }
    void languages() {
        QFETCH(QString, language);
        QFETCH(QString, help);
        QFETCH(QString, error);
        const TRun shown = Run({QStringLiteral("--help")}, {}, language);
        QCOMPARE(shown.status, 0);
        // The added line feed makes this a comparison of the whole first line, not just of its
        // beginning.
        QVERIFY2(QString::fromUtf8(shown.out).startsWith(help + u'\n'), shown.out.constData());
        const TRun wrong = Run({QStringLiteral("-z")}, {}, language);
        // The language changes the words but not the status, which scripts rely on.
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.error.contains(error), qPrintable(wrong.error));
    }

    // -r MIN-MAX gives both bounds.
    void rangeReachesItsBounds() {
        // Two neighbouring lengths at each end of the permitted 8 to 128.
        for (const char *range : {"8-9", "127-128"}) {
            const TRun run =
                Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("-r"),
                     QString::fromLatin1(range), QStringLiteral("-n"), QStringLiteral("2000")});
            QCOMPARE(run.status, 0);
            // A set keeps each length once, so it must equal the two bounds exactly. If the upper
            // bound were left out, "8-9" would give {8}; with 2000 even draws, missing one of two
            // lengths by chance is out of the question.
            QSet<qsizetype> lengths;
            for (const QByteArray &line : run.out.chopped(1).split('\n'))
                lengths.insert(line.size());
            const QList<QByteArray> bounds = QByteArray(range).split('-');
            QCOMPARE(lengths, (QSet<qsizetype>{bounds[0].toInt(), bounds[1].toInt()}));
        }
    }

    // An unreadable settings file beside the program is said, and the
    // defaults make passwords.
    void unreadableSettingsWarned() {
        // A folder under the settings file's name cannot be read as a file even by root, whom a
        // mode without read permission would not stop.
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("sortena.ini")));
        const TRun run = Run({QStringLiteral("-n"), QStringLiteral("2")});
        // Removed before the checks, since a failed check leaves the function at once. cleanup()
        // would not help: QFile::remove does not delete a folder, and later tests need this name.
        QVERIFY(QDir(settings_).removeRecursively());
        // The warning goes to standard error only; the passwords still come and the status stays
        // 0.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 2);
        QVERIFY2(
            run.error.contains(QStringLiteral("Warning: %1 cannot be read; the defaults are used.")
                                   .arg(settings_)),
            qPrintable(run.error));
    }

    // A character device is written to as the shell's > would: no
    // replacement, no change of mode.
    void outputToADevice() {
        // The state before the run is the reference, because the device's mode may differ between
        // systems.
        struct stat before {};
        QCOMPARE(::stat("/dev/null", &before), 0);
        const TRun run = Run({QStringLiteral("-c"), QStringLiteral("l"), QStringLiteral("-o"),
                              QStringLiteral("/dev/null")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        struct stat after {};
        QCOMPARE(::stat("/dev/null", &after), 0);
        // Root could rename a new file over /dev/null. The type, mode and device number together
        // show that the same device node is still there.
        QVERIFY(S_ISCHR(after.st_mode));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }

    // -o writes the list as the window saves it: CR LF lines, private, in
    // place of an earlier file.
    void outputFile() {
        const QString list = folder_.filePath(QStringLiteral("list.txt"));
        // The earlier content is short, so the size check further down also shows that nothing of
        // it was kept or added to.
        WriteAll(list, "an earlier list\r\n");
        // Opened to group and others on purpose: the 0600 expected below then shows that the saved
        // list does not take over the old file's mode.
        QVERIFY(QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const TRun run = Run({QStringLiteral("-c"), QStringLiteral("ud"), QStringLiteral("-n"),
                              QStringLiteral("20000"), QStringLiteral("-l"), QStringLiteral("10"),
                              QStringLiteral("-o"), list});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        const QByteArray saved = ReadAll(list);
        // Ten characters and CR LF make 12 bytes a line, 240000 in all. The loop below relies on
        // this size to step from line to line.
        QCOMPARE(saved.size(), 20000 * 12);
        static const QRegularExpression line(QStringLiteral("^[A-Z0-9]{10}\r\n"));
        for (qsizetype at = 0; at < saved.size(); at += 12)
            QVERIFY2(line.match(QString::fromLatin1(saved.mid(at, 12))).hasMatch(),
                     saved.mid(at, 12).constData());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(list).constData(), &st), 0);
        // The mask includes the set-ID and sticky bits, so none of those may be set either.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        // The folder is shared by all tests and cleanup() removes only the settings file.
        QVERIFY(QFile::remove(list));
    }

    // Names are bytes: two names that are no text each get a file of their
    // own, under exactly their name.
    void outputNamesAsBytes() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // printf turns the octal escapes into the bytes 0xFF and 0xFE, neither of which occurs in
        // UTF-8. A program that decoded the names would risk turning both into the same
        // replacement character, and the second list would then overwrite the first.
        const TRun run =
            Shell(QStringLiteral("cd \"$2\" && \"$1\" -n 1 -o \"$(printf 'bad\\377.txt')\" && "
                                 "\"$1\" -n 2 -o \"$(printf 'bad\\376.txt')\""),
                  {}, {work.path()});
        QCOMPARE(run.status, 0);
        const QByteArray folder = QFile::encodeName(work.path());
        struct stat st {};
        // stat takes the raw bytes, so the check itself does not pass the name through a text
        // conversion.
        QCOMPARE(::stat((folder + "/bad\xff.txt").constData(), &st), 0);
        // One password of the default 8 characters plus CR LF is 10 bytes; the other file holds
        // two, 20 bytes. The sizes tell which run wrote which file.
        QCOMPARE(qint64(st.st_size), qint64(10));
        QCOMPARE(::stat((folder + "/bad\xfe.txt").constData(), &st), 0);
        QCOMPARE(qint64(st.st_size), qint64(20));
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
        // This file serves in every case: as the list to keep, as the regular file in the middle
        // of a path, or as the target of the link.
        const QString earlier = work.filePath(QStringLiteral("earlier.txt"));
        WriteAll(earlier, "an earlier list\r\n");
        QString target = work.filePath(QStringLiteral("list.txt"));
        // exec puts the program in the shell's place, so the status that Run sees is the program's
        // own.
        QString script = QStringLiteral("exec \"$1\" -c l -n 200000 -l 64 -o \"$2\"");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("list.txt")));
        } else if (kind == QLatin1String("through file")) {
            // Uses the regular file as if it were a folder, which the system refuses whoever asks.
            target = earlier + QStringLiteral("/list.txt");
        } else if (kind == QLatin1String("size limit")) {
            // About 13 MB asked for, 1 MB allowed: binds root as well.
            target = earlier;
            // 200000 lines of 64 characters and CR LF are 13200000 bytes, against 1024 blocks of
            // 1024 bytes. Passing the limit raises SIGXFSZ, which by default ends a process, so
            // the expected status of 1 and the message require the program to outlive it.
            script = QStringLiteral("ulimit -f 1024; ") + script;
        } else {
            // Giving a link to another user takes root's rights, so other users skip this row.
            if (::geteuid() != 0)
                QSKIP("only root can plant another user's link");
            const QString shared = work.filePath(QStringLiteral("shared"));
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("shared")));
            // The mode of a shared folder such as /tmp: everyone may create entries, and the
            // sticky bit keeps users from removing those of others.
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
            // QTemporaryDir makes a folder for its owner alone; others need to pass through it for
            // the inner one to be really shared.
            QVERIFY(::chmod(QFile::encodeName(work.path()).constData(), 0755) == 0);
            target = shared + QStringLiteral("/list.txt");
            const QByteArray link = QFile::encodeName(target);
            QVERIFY(::symlink(QFile::encodeName(earlier).constData(), link.constData()) == 0);
            // lchown changes the owner of the link itself; chown would follow it and give away
            // earlier.txt.
            QVERIFY(::lchown(link.constData(), kOtherUser, kOtherUser) == 0);
        }
        const TRun run = Run({QStringLiteral("-c"), script, QStringLiteral("sh"), program_, target},
                             QStringLiteral("bash"));
        QCOMPARE(run.status, 1);
        // Passing both texts to one arg() call fills them in a single pass, so a percent sign in
        // the path cannot be taken for a place marker.
        QVERIFY2(
            run.error.contains(
                QStringLiteral("The passwords could not be saved to %1: %2").arg(target, reason)),
            qPrintable(run.error));
        // In the size limit case this file is the target itself, so a list written straight into
        // it would show up here as a cut-off text.
        QCOMPARE(ReadAll(earlier), QByteArray("an earlier list\r\n"));
        // Nothing else in the folders: no temporary file left.
        QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Two entries are earlier.txt with the folder list.txt, or with the folder "shared"; in
        // the other cases earlier.txt is alone. Hidden files are counted too, since a temporary
        // file may have a name that starts with a dot.
        QCOMPARE(QDir(work.path()).entryList(all).size(),
                 kind == QLatin1String("folder") || kind == QLatin1String("link") ? 2 : 1);
        // The one entry is the planted link, which must not have been joined by a temporary file.
        if (kind == QLatin1String("link"))
            QCOMPARE(QDir(work.filePath(QStringLiteral("shared"))).entryList(all).size(), 1);
    }

    // A reader that goes away (head) ends the program quietly, with status
    // 0, however many passwords were asked for.
    void closedPipe() {
        // The full list would be 10000000 lines of 129 bytes, about 1.3 GB, far more than a pipe
        // holds, so the program is sure to write after head has gone. PIPESTATUS[0] is the
        // program's own status, which the pipeline would otherwise hide behind that of wc.
        const TRun run = Shell(QStringLiteral(
            "\"$1\" -c l -n 10000000 -l 128 | head -n 2 | wc -l; echo \"${PIPESTATUS[0]}\""));
        QCOMPARE(run.status, 0);
        // The 2 is the count from wc, the 0 the program's status. Death by SIGPIPE would show as
        // 141, that is 128 + 13.
        QCOMPARE(run.out, QByteArray("2\n0\n"));
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    }

    // A standard output that cannot take the list is a failed write.
    void fullStandardOutput() {
        // Ten passwords are only 90 bytes, which an output buffer could hold until the end, so a
        // failure that appears only when the buffer is flushed has to count too.
        const TRun run = Shell(QStringLiteral("\"$1\" -c l -n 10 > /dev/full"));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains(
                     QStringLiteral("Standard output cannot be written: No space left on device")),
                 qPrintable(run.error));
    }
};

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
