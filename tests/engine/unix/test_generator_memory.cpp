// What a run leaves behind in memory it frees: no password, whole, in any
// block, whichever way the run reads its draws and however the lengths vary.
#include "engine/generator.h"
#include "storage/PasswordList.h"
#include "support/FreedMemory.h"
#include "support/PlainSource.h"

#include <QtTest>

namespace {

// Fills a list directly from the generator while freed blocks are recorded, then searches those
// blocks for each password in the list. Settings builds one set per data row, and the rows vary
// the length rule, the order of the range's ends and the random source. The recording covers just
// the CreatePasswords call, so strings made for the search stay out of it.
TPassSettings Settings(std::int32_t kind, std::int32_t first, std::int32_t second) {
    TPassSettings s;
    s.Char1 = s.Char2 = s.Char3 = s.Char4 = true;
    s.LengthKind = kind;
    s.PasswordLengthFixed = first;
    // The first length serves as both the fixed length and the range's start, so kind alone picks
    // the rule: Settings(0, 16, 16) is fixed at 16, Settings(1, 8, 128) is a range.
    s.PasswordLengthStart = first;
    s.PasswordLengthEnd = second;
    s.Output = 50000;
    return s;
}

} // namespace

class TestGeneratorMemory : public QObject {
    Q_OBJECT

private slots:
    void noPasswordInFreedMemory_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<bool>("plainDraws");
        QTest::newRow("range 8 to 128") << Settings(1, 8, 128) << false;
        QTest::newRow("range 128 to 8, draws one by one") << Settings(1, 128, 8) << true;
        QTest::newRow("fixed 16") << Settings(0, 16, 16) << false;
    }
    void noPasswordInFreedMemory() {
        QFETCH(TPassSettings, settings);
        QFETCH(bool, plainDraws);
        if (!FreedMemory::Available())
            QSKIP("Freed memory cannot be seen under AddressSanitizer");
        TPasswordList list;
        runtime::TChaChaRandom random;
        TPlainSource plain;
        {
            const FreedMemory::TRecording recording;
            if (plainDraws)
                CreatePasswords(settings, list, plain);
            else
                CreatePasswords(settings, list, random);
        }
        // If the record overflowed, some freed blocks may be absent from it, and finding no
        // password would prove nothing.
        QVERIFY(!FreedMemory::overflowed);
        QStringList passwords;
        for (qsizetype i = 0; i < list.Count(); ++i)
            passwords.append(list.At(i));
        const QStringList found = FreedMemory::FoundIn(passwords);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 passwords in freed blocks, as %2")
                                                 .arg(found.size())
                                                 .arg(found.value(0))));
    }
};

QTEST_GUILESS_MAIN(TestGeneratorMemory)
#include "test_generator_memory.moc"
