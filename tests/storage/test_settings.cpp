/*
 * Checks how settings travel to and from an ini file: which path is used, what a load makes of
 * each key's text and what a store writes, down to the bytes. Most tests work on one path in a
 * temporary directory they share; init removes the file there before each test and data row, so a
 * test must not leave anything else behind. Expected results are either fixed file texts or
 * settings built field by field and compared whole with what LoadSettings returns. The later tests
 * cover loads made during stores, a full disk and a path that cannot be a file.
 */
#include "runtime/CodePage.h"
#include "runtime/IniFile.h"
#include "storage/settings.h"
#include "support/FileAccess.h"
#include "support/Files.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The exact text a store of default settings gives. The key order matters as well as the values:
// failedStoreStopsAtTheFailingKey relies on the Char keys coming before ExclusionChar, and on this
// text's size.
const QByteArray kFirstRun = Lines("[Setting]\n"
                                   "Char1=0\n"
                                   "Char2=0\n"
                                   "Char3=0\n"
                                   "Char4=0\n"
                                   "ExclusionChar=\n"
                                   "LengthKind=0\n"
                                   "PasswordLengthFixed=8\n"
                                   "PasswordLengthStart=8\n"
                                   "PasswordLengthEnd=128\n"
                                   "Output=50\n");

// What a store of ExampleChoices() must leave in the file. The two have to be changed together;
// PasswordLengthFixed=8 is here because the function leaves that field at its default.
const QByteArray kExampleChoices = Lines("[Setting]\n"
                                         "Char1=1\n"
                                         "Char2=1\n"
                                         "Char3=1\n"
                                         "Char4=0\n"
                                         "ExclusionChar=abc\n"
                                         "LengthKind=1\n"
                                         "PasswordLengthFixed=8\n"
                                         "PasswordLengthStart=12\n"
                                         "PasswordLengthEnd=20\n"
                                         "Output=100\n");

TPassSettings ExampleChoices() {
    TPassSettings s;
    s.Char1 = s.Char2 = s.Char3 = true;
    s.ExclusionChar = QStringLiteral("abc");
    s.LengthKind = 1;
    s.PasswordLengthStart = 12;
    s.PasswordLengthEnd = 20;
    s.Output = 100;
    return s;
}

// The settings of the n-th store: every key tells n, and the exclusions'
// length changes, so that each store writes a file of another size.
TPassSettings Numbered(std::int32_t n) {
    // Everything is derived from n, so a reader that knows one field can rebuild the rest. For n =
    // 7 the exclusions are 1 + 2 * 100 = 201 times 'h', LengthKind is 1, the lengths are 8, 9 and
    // 10, and Output is 7.
    TPassSettings s;
    TChosenClasses chosen{};
    // Bit c of n decides class c: n = 5 is binary 101, which chooses classes 0 and 2 and leaves
    // class 1 out.
    for (std::size_t c = 0; c < chosen.size(); ++c)
        chosen[c] = (n >> c & 1) != 0;
    SetChosenClasses(s, chosen);
    s.ExclusionChar = QString(1 + n % 5 * 100, QChar(u'a' + n % 26));
    // Kept to 0 or 1, since a load takes other kinds as 0 and the settings would then not compare
    // equal to what was stored.
    s.LengthKind = n % 2;
    s.PasswordLengthFixed = n + 1;
    s.PasswordLengthStart = n + 2;
    s.PasswordLengthEnd = n + 3;
    s.Output = n;
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("sortena.ini")); }

private slots:
    // Qt Test calls this before every test function and every data row. QFile::remove does not
    // remove a directory, so a test that makes one at this path has to take it away itself.
    void init() { QFile::remove(Path()); }

    void settingsPath_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("settings");
        QTest::newRow("no extension") << "/opt/sortena/sortena"
                                      << "/opt/sortena/sortena.ini";
        QTest::newRow("extension replaced") << "/opt/gen.exe"
                                            << "/opt/gen.ini";
        QTest::newRow("last dot only") << "/opt/a.b.exe"
                                       << "/opt/a.b.ini";
        // A dot counts only after the last separator. Here the last one is in "v1.2", so the
        // extension is added to the name and the folder stays as it is.
        QTest::newRow("dot in a folder") << "/opt/v1.2/gen"
                                         << "/opt/v1.2/gen.ini";
        QTest::newRow("trailing dot") << "/opt/gen."
                                      << "/opt/gen.ini";
        // The last dot is the name's first character, so nothing remains before the new extension.
        QTest::newRow("name is all extension") << "/opt/.gen"
                                               << "/opt/.ini";
    }
    void settingsPath() {
        QFETCH(QString, executable);
        QFETCH(QString, settings);
        // The rows are written with forward slashes; the result is expected with the system's own
        // separators, so the same rows serve on every platform.
        QCOMPARE(SettingsPathFor(executable), QDir::toNativeSeparators(settings));
    }

    // Beside the running program, named for it ("test_settings.ini", also
    // for "test_settings.exe"), shown as the system writes paths.
    void runningProgramsPath() {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        // completeBaseName() cuts at the last dot only, the same rule as the "last dot only" row:
        // "a.b.exe" gives "a.b", where baseName() would give "a".
        QCOMPARE(ProgramSettingsFile().FileName(),
                 QDir::toNativeSeparators(program.path() + QLatin1Char('/') +
                                          program.completeBaseName() + QStringLiteral(".ini")));
    }

    // No file: every default, and loading creates nothing; the first store
    // writes all ten keys.
    void firstRun() {
        runtime::TIniFile ini(Path());
        const TPassSettings loaded = LoadSettings(ini);
        QCOMPARE(loaded, TPassSettings());
        // The comparison above would still hold if a default were changed, as both sides would
        // change together. These lines pin the actual numbers.
        QCOMPARE(loaded.LengthKind, std::optional<std::int32_t>(0));
        QCOMPARE(loaded.PasswordLengthFixed, 8);
        QCOMPARE(loaded.PasswordLengthEnd, 128);
        QCOMPARE(loaded.Output, 50);
        // Must come before the store below, which makes the file.
        QVERIFY(!QFile::exists(Path()));

        StoreSettings(ini, loaded);
        QCOMPARE(ReadAll(Path()), kFirstRun);
        // Storing again with nothing changed writes the same keys again.
        StoreSettings(ini, LoadSettings(ini));
        QCOMPARE(ReadAll(Path()), kFirstRun);
    }

    void exampleChoicesRoundTrip() {
        runtime::TIniFile ini(Path());
        StoreSettings(ini, LoadSettings(ini));
        StoreSettings(ini, ExampleChoices());
        QCOMPARE(ReadAll(Path()), kExampleChoices);
        // Loaded through a new TIniFile, so the values have to come from the file and not from
        // anything the storing object might hold.
        QCOMPARE(LoadSettings(runtime::TIniFile(Path())), ExampleChoices());
    }

    void loadReadsEachKeyByItself_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<TPassSettings>("expected");
        const TPassSettings d;
        // Gives the defaults with one change applied, so each row names just the fields its
        // content should affect and also checks that the others keep their defaults.
        auto with = [&](auto change) {
            TPassSettings s = d;
            change(s);
            return s;
        };
        QTest::newRow("no section") << QByteArray("[Other]\nOutput=7\n") << d;
        QTest::newRow("some keys")
            << QByteArray("[Setting]\nChar3=1\nOutput=7\n") << with([](TPassSettings &s) {
                   s.Char3 = true;
                   s.Output = 7;
               });
        // A switch is read as a number, and any value but zero turns it on, negative ones
        // included. Text that is no number, such as "yes" or "true" below, leaves the default,
        // off.
        QTest::newRow("Char1=2") << QByteArray("[Setting]\nChar1=2\n")
                                 << with([](TPassSettings &s) { s.Char1 = true; });
        QTest::newRow("Char1=-1") << QByteArray("[Setting]\nChar1=-1\n")
                                  << with([](TPassSettings &s) { s.Char1 = true; });
        QTest::newRow("Char1=yes") << QByteArray("[Setting]\nChar1=yes\n") << d;
        QTest::newRow("Char1=true") << QByteArray("[Setting]\nChar1=true\n") << d;
        QTest::newRow("Char1 empty") << QByteArray("[Setting]\nChar1=\n") << d;
        // Four prefixes for the same hexadecimal number: 2 * 16 + 0 = 32. addRow puts the text
        // into the row's name to keep the names distinct.
        for (const char *hex : {"0x20", "0X20", "$20", "x20"})
            QTest::addRow("Output=%s", hex) << QByteArray("[Setting]\nOutput=") + hex + "\n"
                                            << with([](TPassSettings &s) { s.Output = 32; });
        QTest::newRow("Output=-0x10") << QByteArray("[Setting]\nOutput=-0x10\n")
                                      << with([](TPassSettings &s) { s.Output = -16; });
        // A value that cannot be read whole gives the default of 50: "12abc" is not cut to 12,
        // 2147483648 (one above INT_MAX) does not wrap to a negative number, and 0x100000000 does
        // not become 0.
        for (const char *bad : {"12abc", "", "2147483648", "0x100000000"})
            QTest::addRow("Output=%s", bad) << QByteArray("[Setting]\nOutput=") + bad + "\n" << d;
        QTest::newRow("Output=-2147483648") << QByteArray("[Setting]\nOutput=-2147483648\n")
                                            << with([](TPassSettings &s) { s.Output = INT_MIN; });
        // A load neither clamps lengths nor puts them in order: a start of 500 and an end of -5
        // come through unchanged, so code using the settings must expect such values.
        QTest::newRow("lengths out of range handed on")
            << QByteArray("[Setting]\nPasswordLengthFixed=3\nPasswordLengthStart="
                          "500\nPasswordLengthEnd=-5\n")
            << with([](TPassSettings &s) {
                   s.PasswordLengthFixed = 3;
                   s.PasswordLengthStart = 500;
                   s.PasswordLengthEnd = -5;
               });
        QTest::newRow("LengthKind=1") << QByteArray("[Setting]\nLengthKind=1\n")
                                      << with([](TPassSettings &s) { s.LengthKind = 1; });
        QTest::newRow("LengthKind=2 taken as 0") << QByteArray("[Setting]\nLengthKind=2\n") << d;
        QTest::newRow("LengthKind=-1 taken as 0") << QByteArray("[Setting]\nLengthKind=-1\n") << d;
        // The semicolon does not begin a comment inside a value, and the quotes are not stripped,
        // not even the one that ends the text.
        QTest::newRow("ExclusionChar kept as text")
            << QByteArray("[Setting]\nExclusionChar=liIO01;:\"'\n")
            << with([](TPassSettings &s) { s.ExclusionChar = QStringLiteral("liIO01;:\"'"); });
    }
    void loadReadsEachKeyByItself() {
        QFETCH(QByteArray, content);
        QFETCH(TPassSettings, expected);
        WriteAll(Path(), content);
        QCOMPARE(LoadSettings(runtime::TIniFile(Path())), expected);
    }

    // Without a selected length kind no LengthKind line is written, and one
    // already there stays.
    void storeWithoutLengthKind() {
        runtime::TIniFile ini(Path());
        TPassSettings s;
        // The default holds 0, not nothing, so the kind has to be emptied explicitly.
        s.LengthKind.reset();
        StoreSettings(ini, s);
        QVERIFY(!ReadAll(Path()).contains("LengthKind"));

        WriteAll(Path(), kExampleChoices);
        StoreSettings(ini, s);
        // The line breaks on both sides make this match a whole line, not the beginning of a
        // longer value.
        QVERIFY(ReadAll(Path()).contains(Lines("\nLengthKind=1\n")));
        QCOMPARE(LoadSettings(ini).LengthKind, std::optional<std::int32_t>(1));
    }

    // A load reads the file once: loads made while another thread stores
    // again and again each give the ten keys of one store, never some keys
    // of one and some of the next.
    void loadsSeeOneStoreEach() {
        const QString path = Path();
        runtime::TIniFile ini(path);
        // Gives the first load a file to find. A load without one would return the defaults, whose
        // Output of 50 does not fit their PasswordLengthFixed of 8, and would count as mixed.
        StoreSettings(ini, Numbered(0));
        constexpr int kStores = 200;
        std::atomic<int> stored{0};
        std::atomic<bool> failed{false};
        std::thread writer([&] {
            runtime::TIniFile own(path);
            try {
                for (int n = 1; n <= kStores; ++n) {
                    StoreSettings(own, Numbered(n));
                    stored = n;
                }
            } catch (...) {
                // An exception leaving the thread's function would end the whole process. The flag
                // also stops the loop below, which would otherwise wait forever for a count that
                // no longer rises.
                failed = true;
            }
        });
        int loads = 0;
        int mixed = 0;
        QString firstMixed;
        while (stored < kStores && !failed) {
            const TPassSettings loaded = LoadSettings(runtime::TIniFile(path));
            ++loads;
            // Output tells which store the load claims to come from, and the other keys must
            // agree: Output=8 requires PasswordLengthFixed=9. Each mismatch is counted, but only
            // the first is kept for the message.
            if (loaded != Numbered(loaded.Output) && mixed++ == 0)
                firstMixed = QStringLiteral("Output=%1, PasswordLengthFixed=%2")
                                 .arg(loaded.Output)
                                 .arg(loaded.PasswordLengthFixed);
        }
        // Before any QVERIFY, because a failing one returns from the function, and destroying a
        // thread that is still joinable terminates the program.
        writer.join();
        QVERIFY(!failed);
        qInfo("%d loads during %d stores, %d of them mixing two stores", loads, kStores, mixed);
        // Without a single load during the stores, the check for mixed ones would pass having
        // tested nothing.
        QVERIFY(loads > 0);
        QVERIFY2(mixed == 0, qPrintable(firstMixed));
        QCOMPARE(LoadSettings(ini), Numbered(kStores));
    }

    void longExclusionReadsBackInFull() {
        runtime::TIniFile ini(Path());
        TPassSettings s;
        // A character beyond ASCII at the end, one the file's code page
        // holds: "あ" in UTF-8 and Shift_JIS, "é" in Western Windows' 1252.
        const bool japanese =
            runtime::EncodeCodePage(runtime::PlainTextCodePage({}), u"あ").has_value();
        // 5000 plain characters and one more. With the special character last, both a shortened
        // value and one damaged in encoding show up in the comparison.
        s.ExclusionChar = QStringLiteral("abcdefghij").repeated(500) +
                          (japanese ? QStringLiteral("あ") : QStringLiteral("é"));
        StoreSettings(ini, s);
        QCOMPARE(LoadSettings(ini).ExclusionChar, s.ExclusionChar);
    }

    void storeKeepsOtherLines() {
        WriteAll(Path(),
                 Lines("; my notes\n[Window]\nLeft=10\n\n[setting]\nOutput=7\nExtra=keep me\n"));
        runtime::TIniFile ini(Path());
        StoreSettings(ini, TPassSettings());
        const QByteArray content = ReadAll(Path());
        // "[setting]" is matched whatever its case. Output is replaced where it stands, and keys
        // the section lacks follow its existing lines, beginning with Char1, the first one stored.
        QVERIFY(content.startsWith(Lines(
            "; my notes\n[Window]\nLeft=10\n\n[setting]\nOutput=50\nExtra=keep me\nChar1=0\n")));
        QCOMPARE(content.count("Output="), 1);
    }

    // The store stops at the first key it cannot write: the keys before it
    // hold their new values, it and the rest their old ones.
    void failedStoreStopsAtTheFailingKey() {
        if (!TDiskFull::CountsBytes())
            QSKIP("this system's disk is full only where a store makes its file durable");
        WriteAll(Path(), kFirstRun);
        runtime::TIniFile ini(Path());
        {
            // Room for the file as it is, not for the three more bytes that
            // ExclusionChar=abc needs.
            TDiskFull full(kFirstRun.size() + 2);
            try {
                StoreSettings(ini, ExampleChoices());
                QFAIL("the store succeeded");
            } catch (const runtime::EIniFileException &e) {
                QCOMPARE(e.Message(), Path() + QStringLiteral(" に書き込めません"));
            }
        }
        QByteArray expected = kFirstRun;
        expected.replace(Lines("Char1=0\nChar2=0\nChar3=0\n"),
                         Lines("Char1=1\nChar2=1\nChar3=1\n"));
        QCOMPARE(ReadAll(Path()), expected);
        // Hidden files are listed too, so a temporary file left by the failed store would be
        // noticed.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sortena.ini")});
    }

    void storeThatCannotWriteRaises() {
        // A directory in the file's place keeps the store from writing whatever rights the user
        // has, which a read-only file would not do for root.
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sortena.ini")));
        runtime::TIniFile ini(Path());
        QVERIFY_THROWS_EXCEPTION(runtime::EIniFileException, StoreSettings(ini, TPassSettings()));
        QVERIFY(QFileInfo(Path()).isDir());
        // init would not remove the directory. As rmdir fails on one that is not empty, this also
        // shows that the store put nothing inside.
        QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("sortena.ini")));
    }
};

// Creates the QCoreApplication that runningProgramsPath needs for applicationFilePath(), without
// requiring a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
