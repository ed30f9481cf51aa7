/*
 * Checks how settings in INI form are read and written, first as text and then on disk. The tables
 * for ini::Lookup and ini::WithValue pass in bytes and compare the result, which pins down the
 * rules for sections, spaces and line breaks without a file. The TIniFile tests then work on
 * sortena.ini in a temporary folder that init empties beforehand. Where a write must fail, they
 * expect EIniFileException and then look at what is left on disk. Tests that need a user without
 * rights, or two writers at once, write from a child process and hand the outcome back as its exit
 * code.
 */
#include "platform/IniFile.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QtTest>

#include <sys/stat.h>

using namespace platform;

namespace {

// The names in a folder, to see that no temporary or lock file is left.
QStringList Entries(const QString &dir) {
    // Hidden brings in names with a leading dot; without it a leftover dot file would escape both
    // the checks and the clean-up in init.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches its columns by name and type, so a
// column changed in one must be changed in the other.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("sortena.ini")); }

    // Expects the write to raise the "cannot write" message naming `path`.
    static void ExpectWriteFails(const QString &path) {
        // Built outside the try: the constructor has to succeed even for a path that cannot be
        // written, and only the write may raise the message.
        TIniFile ini(path);
        // QFAIL and QCOMPARE return from this helper, not from the test that called it. The test
        // is marked as failed, but its later checks still run.
        try {
            ini.WriteString(u"Setting", u"Output", u"7");
            QFAIL("the write succeeded");
        } catch (const EIniFileException &e) {
            QCOMPARE(e.Message(), path + QStringLiteral(" に書き込めません"));
        }
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row does
    // not see the files of the one before. Removing entries needs write access to the folder,
    // which is why noWriteAccess has to restore the folder's mode.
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
        // Spaces and tabs are cut around the section name, the key and the value, but the space
        // inside "12 a" belongs to the value.
        QTest::newRow("spaces and tabs around")
            << QByteArray(" \t[ Setting ]\t\n \tOutput \t=\t 12 a \t\n") << "Setting"
            << "Output" << QVariant("12 a");
        // An empty value counts as present: QVariant("") is valid, so Lookup must return an empty
        // string here and not an empty optional.
        QTest::newRow("empty value") << QByteArray("[Setting]\nExclusionChar=\n") << "Setting"
                                     << "ExclusionChar" << QVariant("");
        // The line is split at its first = alone, so "ExclusionChar==;[]" gives "=;[]", and the
        // brackets are plain text within a value.
        QTest::newRow("value holds =") << QByteArray("[Setting]\nExclusionChar==;[]\n") << "Setting"
                                       << "ExclusionChar" << QVariant("=;[]");
        QTest::newRow("CR LF") << QByteArray("[Setting]\r\nOutput=12\r\n") << "Setting"
                               << "Output" << QVariant("12");
        QTest::newRow("no final line break") << QByteArray("[Setting]\nOutput=12") << "Setting"
                                             << "Output" << QVariant("12");
        // The mark has to be skipped before the first line is examined, or that line would not
        // start with [ and the section would be lost.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=12\n") << "Setting"
            << "Output" << QVariant("12");
        // The same three bytes are dropped at the start of the file only; inside a value they are
        // a character to keep. The literal is split before "a" because a is a hexadecimal digit
        // and would be read as part of the \xBF escape.
        QTest::newRow("value starting with U+FEFF")
            << QByteArray("[Setting]\nExclusionChar=\xEF\xBB\xBF"
                          "a\n")
            << "Setting"
            << "ExclusionChar" << QVariant(QStringLiteral("\uFEFFa"));
        QTest::newRow("UTF-8 value") << QByteArray("[Setting]\nExclusionChar=あい\n") << "Setting"
                                     << "ExclusionChar" << QVariant("あい");
        // With a repeated key the first line wins, here 1 and not 2.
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
        // Without = the line is no entry at all, which differs from an entry with an empty value.
        QTest::newRow("line without =") << QByteArray("[Setting]\nOutput\n") << "Setting"
                                        << "Output" << missing;
        QTest::newRow("prefix of the key") << QByteArray("[Setting]\nOutputs=3\n") << "Setting"
                                           << "Output" << missing;
        // The length is given because the content starts with a zero byte, at which a plain C
        // string would end: 11 bytes of junk lines, 9 for "[Setting" with its line break and 8 for
        // "Output=4" make 28. The header lacks its closing bracket and still opens the section, so
        // the key is found.
        QTest::newRow("binary junk")
            << QByteArray("\0\xff[\n=\n]]]=\n[Setting\nOutput=4", 28) << "Setting"
            << "Output" << QVariant("4");
    }
    void lookup() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // Presence is compared before the text, so a missing key and an empty value cannot pass
        // for each other.
        const std::optional<QString> value = ini::Lookup(content, section, key);
        QCOMPARE(value.has_value(), expected.isValid());
        if (value)
            QCOMPARE(*value, expected.toString());
    }

    void withValue_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new file") << QByteArray() << "Char1"
                                  << "0" << QByteArray("[Setting]\nChar1=0\n");
        // The whole line is rewritten as key=value in the caller's spelling: "  output = 50 "
        // becomes "Output=7". The comment line, the blank line and the other section come back
        // byte for byte.
        QTest::newRow("replaced where it stands")
            << QByteArray("; mine\n[Setting]\nChar1=0\n  output = 50 \nChar2=0\n\n[Other]\nX=1\n")
            << "Output"
            << "7" << QByteArray("; mine\n[Setting]\nChar1=0\nOutput=7\nChar2=0\n\n[Other]\nX=1\n");
        // The new line goes after the last line of the section that is not blank, so the blank
        // line keeps separating it from [Other].
        QTest::newRow("added at the end of its section, before blank lines")
            << QByteArray("[Setting]\nChar1=0\n\n[Other]\nX=1\n") << "Output"
            << "7" << QByteArray("[Setting]\nChar1=0\nOutput=7\n\n[Other]\nX=1\n");
        // The last line has to be ended first, or the result would read "Char1=0Output=7".
        QTest::newRow("added to a section at the end without line break")
            << QByteArray("[Other]\nX=1\n[Setting]\nChar1=0") << "Output"
            << "7" << QByteArray("[Other]\nX=1\n[Setting]\nChar1=0\nOutput=7\n");
        QTest::newRow("section added at the end")
            << QByteArray("[Other]\nX=1") << "Output"
            << "7" << QByteArray("[Other]\nX=1\n[Setting]\nOutput=7\n");
        // The line break follows the content: a file that uses CR LF gets CR LF on the written
        // line too, so it does not end up with mixed breaks.
        QTest::newRow("CR LF kept and used")
            << QByteArray("[Setting]\r\nChar1=0\r\nOutput=5\r\n") << "Output"
            << "7" << QByteArray("[Setting]\r\nChar1=0\r\nOutput=7\r\n");
        QTest::newRow("CR LF for an added key")
            << QByteArray("[Setting]\r\nChar1=0\r\n") << "Output"
            << "7" << QByteArray("[Setting]\r\nChar1=0\r\nOutput=7\r\n");
        // The lone CR counts as half of a line break: it gets the missing LF, and not a whole CR
        // LF after it, before the key is added.
        QTest::newRow("a final CR completed to CR LF")
            << QByteArray("[Other]\r\nX=1\r\n[Setting]\r") << "Output"
            << "7" << QByteArray("[Other]\r\nX=1\r\n[Setting]\r\nOutput=7\r\n");
        QTest::newRow("byte-order mark stays")
            << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=5\n") << "Output"
            << "7" << QByteArray("\xEF\xBB\xBF[Setting]\nOutput=7\n");
        // The key is looked for in the first [Setting] alone. It is not there, so it is added to
        // that section, and Output=5 in the second one stays untouched.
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

    // Reading from a missing file returns the defaults and must not create it; a file appears with
    // the first write.
    void creatingTouchesNoFile() {
        TIniFile ini(Path());
        QCOMPARE(ini.ReadString(u"Setting", u"Output", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), 50);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char1", true), true);
        QVERIFY(Entries(dir_.path()).isEmpty());
    }

    // The order of the lines shows that a new key goes to the end of its section, and Char1 and
    // Char2 show that a bool is stored as 1 or 0.
    void readsAndWritesTheFile() {
        TIniFile ini(Path());
        ini.WriteString(u"Setting", u"ExclusionChar", u"abc");
        ini.WriteInteger(u"Setting", u"Output", -16);
        ini.WriteBool(u"Setting", u"Char1", true);
        ini.WriteBool(u"Setting", u"Char2", false);
        QCOMPARE(ReadAll(Path()),
                 QByteArray("[Setting]\nExclusionChar=abc\nOutput=-16\nChar1=1\nChar2=0\n"));
        // From here on the defaults differ from what was stored, so a read that fell back to its
        // default would fail the comparison.
        QCOMPARE(ini.ReadString(u"Setting", u"ExclusionChar", QString()), QStringLiteral("abc"));
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), -16);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char1", false), true);
        QCOMPARE(ini.ReadBool(u"Setting", u"Char2", true), false);
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    // Each row holds a stored text, the integer expected with default 50 and the bool expected
    // with default true. "yes" and the empty text are no integers and so give the defaults; "0x20"
    // is 32, and as it is not 0, also true.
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
        // With false as the default, "yes" and the empty text must now give false, as their true
        // above came from the default. For the other rows the stored number decides, so the result
        // stays the same: "2" is still true and "0" still false.
        QCOMPARE(ini.ReadBool(u"Setting", u"K", false), boolean && stored != "yes" && stored != "");
    }

    // A directory under the file's name cannot be read as a file; a read then gives the default
    // and raises nothing, unlike a write.
    void unreadableFileGivesDefaults() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        TIniFile ini(Path());
        QCOMPARE(ini.ReadInteger(u"Setting", u"Output", 50), 50);
    }

    // Failures that root cannot bypass: the file, when there is one, stays
    // exactly as it was and nothing is left beside it.
    void pathThroughARegularFile() {
        WriteAll(dir_.filePath(QStringLiteral("plain")), "x");
        // "plain" is a file, so no path can lead through it, whoever the user is.
        ExpectWriteFails(dir_.filePath(QStringLiteral("plain/sortena.ini")));
        QCOMPARE(ReadAll(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("plain")});
    }

    void directoryWhereTheFileShouldBe() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        ExpectWriteFails(Path());
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    void valueWithLineBreakIsRefused() {
        WriteAll(Path(), "[Setting]\nOutput=5\n");
        TIniFile ini(Path());
        // Written as it is, this value would end its own line early and put "Output=1" on the next
        // one, as a key nobody asked to set.
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(u"Setting", u"ExclusionChar", u"a\nOutput=1"));
        QCOMPARE(ReadAll(Path()), QByteArray("[Setting]\nOutput=5\n"));
    }

    // A full disk: the new content cannot be written in full.
    void fullDiskLeavesTheOldFile() {
        const QByteArray old("[Setting]\nOutput=5\n");
        WriteAll(Path(), old);
        {
            // The old content is 19 bytes, so the limit is 21, while the new content needs 40. The
            // write can thus begin but not finish. The block keeps the limit away from the checks
            // below.
            TFileSizeLimit limit(old.size() + 2);
            TIniFile ini(Path());
            QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                     ini.WriteString(u"Setting", u"ExclusionChar", u"abcdef"));
        }
        QCOMPARE(ReadAll(Path()), old);
        QCOMPARE(Entries(dir_.path()), QStringList{QStringLiteral("sortena.ini")});
    }

    // A read-only file, or a folder where no file may be created, as a user
    // without the right to write them.
    void noWriteAccess_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("read-only file in a writable folder") << true;
        QTest::newRow("no file, folder not writable") << false;
    }
    // The write runs in a child without privileges, since root would pass the permission checks.
    // With the file present the folder is open to everyone, so replacing the file by a new one
    // would be possible there; the file's own read-only mode must still make the write fail.
    void noWriteAccess() {
        QFETCH(bool, fileExists);
        const QByteArray old("[Setting]\nOutput=5\n");
        if (fileExists) {
            WriteAll(Path(), old);
            QVERIFY(::chmod(QFile::encodeName(Path()).constData(), 0444) == 0);
            QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0777) == 0);
        } else {
            // Nobody may write the folder, its owner included.
            QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0555) == 0);
        }
        const QString path = Path();
        const std::optional<int> result = RunInChild(true, [&] {
            // Qt Test's checks would record a failure in the child's memory only, so the outcome
            // travels as an exit code: 0 for the expected message, 2 for another message, 1 if
            // nothing was raised.
            TIniFile ini(path);
            try {
                ini.WriteString(u"Setting", u"Output", u"7");
            } catch (const EIniFileException &e) {
                return e.Message() == path + QStringLiteral(" に書き込めません") ? 0 : 2;
            }
            return 1;
        });
        // Comes before the checks because a failed check leaves the function at once, and init
        // could then not empty a folder that is still read-only.
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0700) == 0);
        if (!result)
            QSKIP("cannot run a child process without privileges on this machine");
        QCOMPARE(*result, 0);
        QCOMPARE(Entries(dir_.path()),
                 fileExists ? QStringList{QStringLiteral("sortena.ini")} : QStringList());
        if (fileExists)
            QCOMPARE(ReadAll(Path()), old);
    }

    // Two processes writing different keys at once lose none of them.
    void concurrentWritersKeepEveryKey() {
        const QString path = Path();
        constexpr int kKeys = 40;
        // The inner lambda outlives the call that makes it, so it copies prefix, a parameter of
        // that call. It may refer to path, which lives until the end of the test.
        auto writer = [&](char prefix) {
            return [&, prefix] {
                TIniFile ini(path);
                for (int i = 0; i < kKeys; ++i)
                    ini.WriteInteger(u"Setting",
                                     QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(i), i);
                return 0;
            };
        };
        // The first writer is forked by hand so that it runs while the second one is started
        // below.
        const pid_t first = fork();
        if (first == 0) {
            int code = 1;
            try {
                code = writer('A')();
            } catch (...) {
            }
            // _exit leaves without flushing the output buffers copied from the parent. Returning
            // instead would let the child go on through the remaining tests.
            _exit(code);
        }
        // Must hold before waitpid, which would take -1 as a request to wait for any child.
        QVERIFY(first > 0);
        const std::optional<int> second = RunInChild(false, writer('B'));
        int status = 0;
        QCOMPARE(waitpid(first, &status, 0), first);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(second, std::optional<int>(0));

        // Both writers are done, so 80 keys are due, A0 to A39 and B0 to B39. The default -1 is
        // none of the stored values 0 to 39, so a lost key shows up.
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
