// sortena-cli's options as their rows declare them: each its own names,
// each shown in --help as declared, each taking a value or none as declared.
#include "cli/CliArguments.h"
#include "cli/CliOptions.h"

#include <QtTest>

#include <set>
#include <string_view>

namespace {

QString LongName(const TCliOption &option) {
    return QStringLiteral("--") + QLatin1String(option.longName);
}

bool TakesValue(const TCliOption &option) {
    return *option.valueName != '\0';
}

// The option's names as the help lists them: "  -n, --count N".
QString Shown(const TCliOption &option) {
    const QString letter = *option.letter != '\0'
                               ? QStringLiteral("  -") + QLatin1String(option.letter) + u','
                               : QStringLiteral("     ");
    return letter + u' ' + LongName(option) +
           (TakesValue(option) ? u' ' + QLatin1String(option.valueName) : QString());
}

// Where the help's text of the option starts on its line; -1 where the
// line is not there.
qsizetype HelpColumn(const QString &help, const TCliOption &option) {
    const QString first = QString::fromUtf8(option.help).section(u'\n', 0, 0);
    const QRegularExpression line(
        QStringLiteral("\n(%1 +)%2\n")
            .arg(QRegularExpression::escape(Shown(option)), QRegularExpression::escape(first)));
    const QRegularExpressionMatch match = line.match(help);
    return match.hasMatch() ? match.capturedLength(1) : -1;
}

} // namespace

class TestCliOptions : public QObject {
    Q_OBJECT

private slots:
    // No two rows share a name or a letter, and every row has its help.
    void rowsDistinct() {
        std::set<std::string_view> names;
        for (const TCliOption &option : CliOptions()) {
            QVERIFY2(names.insert(option.longName).second, option.longName);
            if (*option.letter != '\0') {
                QCOMPARE(std::string_view(option.letter).size(), 1U);
                QVERIFY2(names.insert(option.letter).second, option.letter);
            }
            QVERIFY2(*option.help != '\0', option.longName);
        }
    }

    void everyRow_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < CliOptions().size(); ++i)
            QTest::newRow(CliOptions()[i].longName) << int(i);
    }
    void everyRow() {
        QFETCH(int, row);
        const TCliOption &option = CliOptions()[std::size_t(row)];

        // Its names at the start of a line and its help beside them, in the
        // column of every other option's, each further line of it under the
        // first.
        const QString help = HelpText(QStringLiteral("/x/sortena.ini"));
        const qsizetype column = HelpColumn(help, option);
        QVERIFY2(column > 0, qPrintable(Shown(option)));
        QCOMPARE(column, HelpColumn(help, CliOptions().front()));
        const QStringList lines = QString::fromUtf8(option.help).split(u'\n');
        QString shown = Shown(option).leftJustified(column) + lines.front();
        for (qsizetype i = 1; i < lines.size(); ++i)
            shown += u'\n' + QString(column, u' ') + lines[i];
        QVERIFY2(help.contains(u'\n' + shown + u'\n'), qPrintable(shown));

        // Its value as declared: needed, or none taken.
        const QString given =
            LongName(option) + (TakesValue(option) ? QString() : QStringLiteral("=1"));
        const auto read = ParseCommandLine({"sortena-cli", given.toUtf8()});
        QVERIFY(std::holds_alternative<TUsageError>(read));
        QCOMPARE(std::get<TUsageError>(read).message,
                 LongName(option) + (TakesValue(option) ? QStringLiteral(" needs a value.")
                                                        : QStringLiteral(" takes no value.")));
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_CliOptions.moc"
