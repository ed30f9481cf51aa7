// What a run of passphrases leaves behind in memory it frees: no
// passphrase, whole, in any block, from the built-in list or one of words
// beyond ASCII, whichever way the run reads its draws.
#include "engine/DefaultWords.h"
#include "engine/Passphrase.h"
#include "storage/PasswordList.h"
#include "support/FreedMemory.h"
#include "support/PlainSource.h"

#include <QtTest>

namespace {

// Seven words with no ASCII letter in them, so every character takes several bytes in UTF-8.
TWordList Kana() {
    TWordList list;
    for (const char *word : {"ねこ", "いぬ", "うさぎ", "きつね", "たぬき", "さる", "とり"})
        list.Append(word);
    return list;
}

} // namespace

class TestPassphraseMemory : public QObject {
    Q_OBJECT

private slots:
    // The two rows pair each word list with a different CreatePassphrases overload, so both lists
    // and both overloads run once, though not in every combination.
    void noPassphraseInFreedMemory_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<bool>("plainDraws");
        QTest::newRow("built-in list") << true << false;
        QTest::newRow("kana, draws one by one") << false << true;
    }
    void noPassphraseInFreedMemory() {
        QFETCH(bool, builtIn);
        QFETCH(bool, plainDraws);
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        const TWordList words = builtIn ? DefaultWords(TWordCase::Title) : Kana();
        const TPassphraseSettings settings{6, builtIn ? "-" : "・"};
        // Declared outside the recorded scope, so the list outlives the recording: its
        // destructor's frees are not counted, and the passphrases can still be read back for the
        // search.
        TPasswordList list;
        runtime::TChaChaRandom random;
        TPlainSource plain;
        {
            // Recording stops at the closing brace, before the copies made below for the search
            // could add frees of their own.
            const FreedMemory::TRecording recording;
            if (plainDraws)
                CreatePassphrases(settings, words, 50000, list, plain);
            else
                CreatePassphrases(settings, words, 50000, list, random);
        }
        // Comes before the search, since finding nothing proves little if the recording
        // overflowed.
        QVERIFY(!FreedMemory::overflowed);
        QStringList passphrases;
        for (qsizetype i = 0; i < list.Count(); ++i)
            passphrases.append(list.At(i));
        const QStringList found = FreedMemory::FoundIn(passphrases);
        // value(0) gives an empty string when nothing was found, where at(0) would be out of
        // range.
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 passphrases in freed blocks, as %2")
                                                 .arg(found.size())
                                                 .arg(found.value(0))));
    }
};

QTEST_GUILESS_MAIN(TestPassphraseMemory)
#include "test_Passphrase_memory.moc"
