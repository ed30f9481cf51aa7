// The language sortena-cli's texts are in, as the environment names it: the
// same variables, in the same order, on Unix and Windows.
#include "cli/CliLanguage.h"

#include <QtTest>

namespace {

constexpr const char *kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

} // namespace

class TestCliLanguage : public QObject {
    Q_OBJECT

private slots:
    // Each case starts with none of them set, whatever the test was run in.
    void init() {
        for (const char *name : kVariables)
            qunsetenv(name);
    }

    void environmentNamesTheLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("LANG alone, the others empty")
            << ""
            << ""
            << ""
            << "ja_JP.UTF-8" << QStringList{"ja_JP.UTF-8"};
        QTest::newRow("LC_MESSAGES before LANG") << ""
                                                 << ""
                                                 << "ja_JP.UTF-8"
                                                 << "en_US.UTF-8" << QStringList{"ja_JP.UTF-8"};
        QTest::newRow("LC_ALL before both") << ""
                                            << "C.UTF-8"
                                            << "ja_JP.UTF-8"
                                            << "ja_JP.UTF-8" << QStringList{"C.UTF-8"};
        QTest::newRow("LANGUAGE's list first, the locale last")
            << "fr:ja::de"
            << "C.UTF-8"
            << ""
            << "" << QStringList{"fr", "ja", "de", "C.UTF-8"};
        QTest::newRow("LANGUAGE alone") << "ja"
                                        << ""
                                        << ""
                                        << "" << QStringList{"ja"};
    }
    void environmentNamesTheLanguages() {
        QFETCH(QString, language);
        QFETCH(QString, all);
        QFETCH(QString, messages);
        QFETCH(QString, lang);
        QFETCH(QStringList, expected);
        const QString values[] = {language, all, messages, lang};
        for (int i = 0; i < 4; ++i)
            qputenv(kVariables[i], values[i].toUtf8());
        QCOMPARE(CliLanguages(), expected);
    }

    // None set: the system's languages, Windows' own setting there.
    void noneSetIsTheSystems() { QCOMPARE(CliLanguages(), QLocale::system().uiLanguages()); }
};

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "test_CliLanguage.moc"
