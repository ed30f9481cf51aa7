// A list without repeats: from settings of 256 different passwords (the
// digits 0 and 1, eight of them) or passphrases (four words, four of
// them), 200 of them, in one block or several: no repeat, the count
// reached, and exactly the passwords of the plain run from the same key
// with its repeats left out, so every repeat was drawn again.
#include "engine/Passphrase.h"
#include "engine/UniqueDestination.h"
#include "engine/generator.h"
#include "support/PlainSource.h"
#include "support/StringListDestination.h"

#include <QtTest>

#include <memory>

namespace {

constexpr unsigned char kKey[runtime::TChaChaRandom::kKeyBytes] = {7, 1, 2, 3};
constexpr unsigned char kHashKey[runtime::TKeyedHash::kKeyBytes] = {9, 8, 7};
constexpr qsizetype kAsked = 200;

TPassSettings Binary() {
    TPassSettings s;
    s.Char1 = s.Char2 = s.Char4 = false;
    s.Char3 = true;
    s.ExclusionChar = QStringLiteral("23456789");
    s.LengthKind = 0;
    s.PasswordLengthFixed = 8;
    return s;
}

TWordList FourWords() {
    TWordList list;
    for (const char *word : {"ねこ", "dog", "emu", "yak"})
        list.Append(word);
    return list;
}

// A run of `count` into `destination`, from the fixed key, by keystream or
// by draws one by one; a source lives as long as the run of blocks.
struct TRuns {
    explicit TRuns(bool phrases) : passphrases(phrases) {}
    runtime::TChaChaRandom keystream{kKey};
    TPlainSource plain{kKey};
    TWordList words = FourWords();
    bool passphrases;

    void Run(bool plainDraws, qsizetype count, TPasswordDestination &destination) {
        runtime::TRandomSource &source =
            plainDraws ? static_cast<runtime::TRandomSource &>(plain) : keystream;
        if (passphrases) {
            CreatePassphrases({4, "-"}, words, count, destination, source);
        } else {
            TPassSettings s = Binary();
            s.Output = std::int32_t(count);
            CreatePasswords(s, destination, source);
        }
    }
};

} // namespace

class TestUniqueDestination : public QObject {
    Q_OBJECT

private slots:
    void plainRunWithoutItsRepeats_data() {
        QTest::addColumn<bool>("passphrases");
        QTest::addColumn<bool>("plainDraws");
        QTest::addColumn<int>("blocks");
        QTest::newRow("passwords, keystream") << false << false << 1;
        QTest::newRow("passwords, draws one by one") << false << true << 1;
        QTest::newRow("passwords, keystream, eight blocks") << false << false << 8;
        QTest::newRow("passwords, draws one by one, eight blocks") << false << true << 8;
        QTest::newRow("passphrases, keystream, eight blocks") << true << false << 8;
        QTest::newRow("passphrases, draws one by one") << true << true << 1;
    }
    void plainRunWithoutItsRepeats() {
        QFETCH(bool, passphrases);
        QFETCH(bool, plainDraws);
        QFETCH(int, blocks);
        // The plain run, long enough to hold 200 different ones.
        QStringList plain;
        TStringListDestination plainList(plain);
        TRuns(passphrases).Run(plainDraws, 4000, plainList);
        QStringList expected;
        qsizetype drawn = 0;
        for (; expected.size() < kAsked; ++drawn)
            if (!expected.contains(plain.at(drawn)))
                expected.append(plain.at(drawn));

        QStringList made;
        QStringList block;
        TStringListDestination blockList(block);
        TUniqueDestination unique(blockList, kAsked,
                                  std::make_unique<runtime::TKeyedHash>(kHashKey));
        TRuns runs(passphrases);
        for (int b = 0; b < blocks; ++b) {
            block.clear();
            runs.Run(plainDraws, kAsked / blocks, unique);
            QCOMPARE(unique.Count(), kAsked / blocks);
            made += block;
        }
        QCOMPARE(made.size(), kAsked);
        QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), kAsked);
        QCOMPARE(made, expected);
        QCOMPARE(unique.Repeats(), drawn - kAsked);
        QVERIFY(unique.Repeats() > 0);
    }

    // The table is made once, for the entries asked for.
    void tableForTheCount() {
        QStringList list;
        TStringListDestination destination(list);
        QCOMPARE(TUniqueDestination(destination, 50'000).TableBytes(), std::size_t(2) << 20);
        // One entry and the slot that always stays empty.
        QCOMPARE(TUniqueDestination(destination, 1).TableBytes(), 2 * std::size_t(16));
    }
};

QTEST_GUILESS_MAIN(TestUniqueDestination)
#include "test_UniqueDestination.moc"
