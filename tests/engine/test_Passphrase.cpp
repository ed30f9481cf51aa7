// Passphrases: their words drawn through RandomBelow in order, uniformly and
// each on its own (chi-squared tests from a fixed key, so that they never
// fail by chance), the built-in list, the word cases and the strength.
#include "engine/DefaultWords.h"
#include "engine/Passphrase.h"
#include "support/PlainSource.h"
#include "support/ScriptedRandom.h"
#include "support/StringListDestination.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

TWordList Words(const QStringList &words) {
    TWordList list;
    for (const QString &word : words)
        list.Append(word.toUtf8());
    return list;
}

QStringList Run(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                runtime::TRandomSource &source) {
    QStringList made;
    TStringListDestination destination(made);
    CreatePassphrases(settings, list, count, destination, source);
    return made;
}

// The chi-squared value that `freedom` degrees of freedom exceed with a
// probability of 0.1% (Wilson and Hilferty's approximation, within a
// fraction of a percent of it at these sizes).
double ChiSquaredBound(double freedom) {
    const double z = 3.0902; // the normal distribution's 99.9% point
    const double v = 2.0 / (9.0 * freedom);
    return freedom * std::pow(1.0 - v + z * std::sqrt(v), 3.0);
}

double ChiSquared(const std::vector<qint64> &seen, double expected) {
    double sum = 0;
    for (const qint64 n : seen)
        sum += (double(n) - expected) * (double(n) - expected) / expected;
    return sum;
}

} // namespace

class TestPassphrase : public QObject {
    Q_OBJECT

private slots:
    // Three words of three, the separator between them, each word one draw
    // below the list's size, in order; none for an entry already there.
    void workedExample() {
        const TWordList list =
            Words({QStringLiteral("apple"), QStringLiteral("Birch"), QStringLiteral("café")});
        const TPassphraseSettings settings{3, QStringLiteral("・").toUtf8()};
        TScriptedRandom source({2, 0, 1, 1, 1, 1});
        QStringList made{QStringLiteral("old")};
        TStringListDestination destination(made);
        CreatePassphrases(settings, list, 3, destination, source);
        QCOMPARE(made, (QStringList{QStringLiteral("old"), QStringLiteral("café・apple・Birch"),
                                    QStringLiteral("Birch・Birch・Birch")}));
        QCOMPARE(source.bounds, (QList<std::uint32_t>{3, 3, 3, 3, 3, 3}));
        QVERIFY(source.AllUsed());
        QCOMPARE(LongestPassphrase(settings, list), 3 * 5 + 2 * 3);

        TScriptedRandom none({});
        CreatePassphrases(settings, list, 3, destination, none);
        QCOMPARE(made.size(), 3);
        QVERIFY(none.bounds.isEmpty());
    }

    // 50000 passphrases of 6 words from the built-in list: every word as
    // often as every other (7775 degrees of freedom), from the program's
    // own generator read as the command line reads it.
    void everyWordAsLikely() {
        const TWordList list = DefaultWords(TWordCase::Lower);
        QHash<QByteArray, qsizetype> index;
        for (qsizetype i = 0; i < list.Count(); ++i)
            index.insert(list.At(i).toByteArray(), i);
        unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {47};
        runtime::TChaChaRandom random(key);
        const QStringList made = Run({6, " "}, list, 50000, random);
        QCOMPARE(made.size(), 50000);
        std::vector<qint64> seen(std::size_t(list.Count()), 0);
        for (const QString &passphrase : made) {
            const QList<QByteArray> words = passphrase.toUtf8().split(' ');
            QCOMPARE(words.size(), 6);
            for (const QByteArray &word : words) {
                QVERIFY2(index.contains(word), word.constData());
                ++seen[std::size_t(index.value(word))];
            }
        }
        const double chiSquared = ChiSquared(seen, 50000.0 * 6 / double(list.Count()));
        QVERIFY2(chiSquared < ChiSquaredBound(double(list.Count() - 1)),
                 qPrintable(QString::number(chiSquared)));
    }

    // Each word drawn on its own: the three words of 20000 passphrases from
    // a list of five, as triples, each of the 125 as likely (a run that
    // drew a word once for the whole passphrase, or the next from the last,
    // fails this), through RandomBelow alone.
    void wordsDrawnEachOnTheirOwn() {
        const TWordList list = Words({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e")});
        unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {3, 1, 4};
        runtime::TChaChaRandom random(key);
        TPlainSource plain(random);
        const QStringList made = Run({3, ""}, list, 20000, plain);
        std::vector<qint64> seen(125, 0);
        for (const QString &passphrase : made) {
            QCOMPARE(passphrase.size(), 3);
            const auto letter = [&](qsizetype i) {
                return std::size_t(passphrase[i].unicode() - u'a');
            };
            ++seen[letter(0) * 25 + letter(1) * 5 + letter(2)];
        }
        const double chiSquared = ChiSquared(seen, 20000.0 / 125);
        QVERIFY2(chiSquared < ChiSquaredBound(124), qPrintable(QString::number(chiSquared)));
    }

    // The run that reads the program's generator's keystream itself makes
    // the passphrases that RandomBelow's draws make, from words of one, two
    // and four raw bytes, in slots or not, over many blocks and their ends,
    // and leaves the generator where RandomBelow would.
    void keystreamAsRandomBelow_data() {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("longest");
        QTest::newRow("5 words, a byte a draw") << 5 << 3;
        QTest::newRow("7776, two bytes") << 7776 << 9;
        QTest::newRow("70000, four bytes") << 70000 << 6;
        QTest::newRow("7776 of up to 40 bytes, no slots") << 7776 << 40;
    }
    void keystreamAsRandomBelow() {
        QFETCH(int, words);
        QFETCH(int, longest);
        TWordList list;
        for (int i = 0; i < words; ++i)
            list.Append(QByteArray::number(i, 36).rightJustified(i % longest + 1, '_'));
        QCOMPARE(list.Slots() != nullptr, longest <= 15);
        unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {9, 9};
        runtime::TChaChaRandom direct(key);
        runtime::TChaChaRandom drawn(key);
        TPlainSource plain(drawn);
        // A byte drawn first, so that wider draws meet a block's end with
        // bytes too few for one left.
        QCOMPARE(direct.RandomBelow(7), drawn.RandomBelow(7));
        const QStringList fast = Run({6, ":"}, list, 3000, direct);
        const QStringList slow = Run({6, ":"}, list, 3000, plain);
        QCOMPARE(fast.size(), 3000);
        QCOMPARE(fast, slow);
        QCOMPARE(direct.RandomBelow(1u << 20), drawn.RandomBelow(1u << 20));
    }

    // The EFF's large word list, whole and in its order, in each case.
    void builtInList() {
        const TWordList lower = DefaultWords(TWordCase::Lower);
        QCOMPARE(lower.Count(), 7776);
        QCOMPARE(lower.At(0), QByteArrayView("abacus"));
        QCOMPARE(lower.At(7775), QByteArrayView("zoom"));
        QCOMPARE(lower.LongestBytes(), 9);
        QSet<QByteArray> distinct;
        for (qsizetype i = 0; i < lower.Count(); ++i)
            distinct.insert(lower.At(i).toByteArray());
        QCOMPARE(distinct.size(), 7776);
        QCOMPARE(DefaultWords(TWordCase::Upper).At(1), QByteArrayView("ABDOMEN"));
        QCOMPARE(DefaultWords(TWordCase::Title).At(7775), QByteArrayView("Zoom"));
        // In the other cases, every word as CasedWord writes it.
        for (const TWordCase wordCase : {TWordCase::Upper, TWordCase::Title}) {
            const TWordList cased = DefaultWords(wordCase);
            QCOMPARE(cased.Count(), 7776);
            for (qsizetype i = 0; i < cased.Count(); ++i)
                QCOMPARE(cased.At(i), QByteArrayView(CasedWord(lower.At(i), wordCase)));
        }
    }

    void wordCases_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("wordCase");
        QTest::addColumn<QString>("cased");
        const auto row = [](const char *word, TWordCase wordCase, const char *cased) {
            QTest::addRow("%s %d", word, int(wordCase))
                << QString::fromUtf8(word) << int(wordCase) << QString::fromUtf8(cased);
        };
        row("mIxEd", TWordCase::Lower, "mixed");
        row("mIxEd", TWordCase::Upper, "MIXED");
        row("mIxEd", TWordCase::Title, "Mixed");
        row("ÉCOLE", TWordCase::Lower, "école");
        row("élan", TWordCase::Title, "Élan");
        row("straße", TWordCase::Upper, "STRASSE");
        row("ǆungla", TWordCase::Title, "ǅungla");
        row("𐐨𐐨", TWordCase::Title, "𐐀𐐨"); // Deseret, beyond the BMP
        row("ねこ", TWordCase::Upper, "ねこ");
    }
    void wordCases() {
        QFETCH(QString, word);
        QFETCH(int, wordCase);
        QFETCH(QString, cased);
        QCOMPARE(QString::fromUtf8(CasedWord(word.toUtf8(), TWordCase(wordCase))), cased);
    }

    // N words of a list of n: N log2 n, against the built-in list's 6^5
    // words worked out as five dice.
    void strength() {
        const TWordList list = DefaultWords(TWordCase::Lower);
        QCOMPARE(PassphraseEntropyBits({6, "-"}, list), 6 * 5 * std::log(6.0) / std::log(2.0));
        QCOMPARE(QString::number(PassphraseEntropyBits({6, "-"}, list), 'f', 2),
                 QStringLiteral("77.55"));
        QCOMPARE(PassphraseEntropyBits({3, ""}, Words({"x", "y", "z", "w"})), 6.0);
    }
};

QTEST_GUILESS_MAIN(TestPassphrase)
#include "test_Passphrase.moc"
