// What a list without repeats leaves behind in memory it frees: no
// password, whole, in any block, whichever way the run reads its draws.
#include "engine/UniqueDestination.h"
#include "engine/generator.h"
#include "storage/PasswordList.h"
#include "support/FreedMemory.h"
#include "support/PlainSource.h"

#include <QtTest>

namespace {} // namespace

// Runs the generator into a list through a stage that drops repeats while freed blocks are
// recorded, then searches those blocks for each password the list holds. Both data rows use the
// same settings and differ only in the random source. The list outlives the recording, so what it
// still holds is not freed memory.
class TestUniqueDestinationMemory : public QObject {
    Q_OBJECT

private slots:
    void noPasswordInFreedMemory_data() {
        QTest::addColumn<bool>("plainDraws");
        QTest::newRow("keystream") << false;
        QTest::newRow("draws one by one") << true;
    }
    void noPasswordInFreedMemory() {
        QFETCH(bool, plainDraws);
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        // Eight-digit codes, with repeats to drop among 50,000.
        TPassSettings s;
        s.Char1 = s.Char2 = s.Char4 = false;
        s.Char3 = true;
        s.LengthKind = 0;
        s.PasswordLengthFixed = 8;
        // Eight digits give 10^8 codes, so 50,000 draws hold about 50,000² / (2 × 10^8), or 12,
        // repeats: enough that dropping normally happens during the run.
        s.Output = 50000;
        TPasswordList list;
        runtime::TChaChaRandom random;
        TPlainSource plain;
        std::int64_t repeats = 0;
        {
            // Declared before unique and so destroyed after it: blocks that unique frees in its
            // destructor are still recorded.
            const FreedMemory::TRecording recording;
            TUniqueDestination unique(list, s.Output);
            if (plainDraws)
                CreatePasswords(s, unique, plain);
            else
                CreatePasswords(s, unique, random);
            repeats = unique.Repeats();
        }
        QVERIFY(!FreedMemory::overflowed);
        QCOMPARE(list.Count(), s.Output);
        // Copied out only after the recording has ended, so the test's own strings are not among
        // the blocks searched.
        QStringList passwords;
        for (qsizetype i = 0; i < list.Count(); ++i)
            passwords.append(list.At(i));
        const QStringList found = FreedMemory::FoundIn(passwords);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 passwords in freed blocks, as %2 "
                                                            "(%3 repeats dropped)")
                                                 .arg(found.size())
                                                 .arg(found.value(0))
                                                 .arg(repeats)));
    }
};

QTEST_GUILESS_MAIN(TestUniqueDestinationMemory)
#include "test_UniqueDestination_memory.moc"
