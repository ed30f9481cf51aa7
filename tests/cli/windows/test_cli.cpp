// What only Windows has: names that the system would change or take for a
// device or a stream are refused with the rule they break, NUL swallows the
// list as the shell's >NUL does, and a name as long as the system allows
// is saved.
#include "support/CliRun.h"

#include <QtTest>

class TestWindowsCli : public QObject {
    Q_OBJECT

    TCliCopy cli_;

    QStringList Entries() const {
        return QDir(cli_.folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    TRun Save(const QString &name) const {
        return cli_.Run({QStringLiteral("-n"), QStringLiteral("3"), QStringLiteral("-o"),
                         cli_.folder.filePath(name)});
    }

private slots:
    void initTestCase() { QVERIFY(cli_.Make()); }

    // Each refusal names its rule and leaves the folder as it was.
    void namesWindowsWouldChange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rule");
        const QString dot = QStringLiteral("ends with a dot or a space");
        const QString device = QStringLiteral("names of devices on Windows");
        QTest::newRow("a trailing dot") << QStringLiteral("list.txt.") << dot;
        QTest::newRow("a trailing space") << QStringLiteral("list.txt ") << dot;
        QTest::newRow("the console") << QStringLiteral("CON") << device;
        QTest::newRow("a port with an extension") << QStringLiteral("com1.txt") << device;
        QTest::newRow("a printer port") << QStringLiteral("LPT9") << device;
        QTest::newRow("NUL with an extension") << QStringLiteral("nul.csv") << device;
        QTest::newRow("a stream") << QStringLiteral("list.txt:secret")
                                  << QStringLiteral("stream of another file");
        QTest::newRow("a wildcard")
            << QStringLiteral("list?.txt") << QStringLiteral("allows none of");
    }
    void namesWindowsWouldChange() {
        QFETCH(QString, name);
        QFETCH(QString, rule);
        const QStringList before = Entries();
        const TRun run = Save(name);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains(rule), qPrintable(run.error));
        QCOMPARE(Entries(), before);
    }

    void nulSwallowsTheList_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("bare") << QStringLiteral("NUL");
        QTest::newRow("in a folder, lower case") << cli_.folder.filePath(QStringLiteral("nul"));
    }
    void nulSwallowsTheList() {
        QFETCH(QString, path);
        const QStringList before = Entries();
        const TRun run =
            cli_.Run({QStringLiteral("-n"), QStringLiteral("1000"), QStringLiteral("-o"), path});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(Entries(), before);
    }

    // A name of 255 characters (the most a folder takes) is saved: the
    // temporary file's name is cut to fit, and never inside a character
    // outside the Basic Multilingual Plane (two UTF-16 units), which the
    // cut meets here.
    void longestNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("255 ASCII") << QString(251, u'a') + QStringLiteral(".txt");
        QTest::newRow("a surrogate pair at the cut")
            << QString(220, u'b') + QString::fromUtf8("😀😀") + QStringLiteral(".txt");
    }
    void longestNames() {
        QFETCH(QString, name);
        QVERIFY(name.size() <= 255);
        const TRun run = Save(name);
        QCOMPARE(run.status, 0);
        QFile saved(cli_.folder.filePath(name));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().count('\n'), 3);
        saved.close();
        QVERIFY(saved.remove());
    }
};

QTEST_GUILESS_MAIN(TestWindowsCli)
#include "test_cli.moc"
