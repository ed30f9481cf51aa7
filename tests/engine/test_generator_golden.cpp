// The passwords that the program's own generator makes from a fixed key, for
// settings that reach every path of a run, recorded once: the draw order is
// a contract, so a change that makes the run faster must make exactly these
// passwords, and leave the stream exactly where it left it.
#include "engine/generator.h"
#include "engine/passes/BlockPasses.h"
#include "storage/PasswordList.h"
#include "support/ClassLetters.h"
#include "support/PlainSource.h"
#include "support/StringListDestination.h"

#include <QCryptographicHash>

#include <sodium.h>

#include <QtTest>
#include <algorithm>
#include <random>

namespace {

constexpr unsigned char kKey[runtime::TChaChaRandom::kKeyBytes] = {
    0x53, 0x6f, 0x72, 0x74, 0x65, 0x6e, 0x61, 0x20, 0x67, 0x6f, 0x6c, 0x64, 0x65, 0x6e, 0x20, 0x6b,
    0x65, 0x79, 0x21, 0x00, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0, 0xb0};

TPassSettings Fixed(const char *classes, const QString &excluded, std::int32_t length,
                    std::int32_t output) {
    TPassSettings s = ClassLetters(classes, excluded);
    s.LengthKind = 0;
    s.PasswordLengthFixed = length;
    s.Output = output;
    return s;
}

TPassSettings Range(const char *classes, const QString &excluded, std::int32_t start,
                    std::int32_t end, std::int32_t output) {
    TPassSettings s = Fixed(classes, excluded, 8, output);
    s.LengthKind = 1;
    s.PasswordLengthStart = start;
    s.PasswordLengthEnd = end;
    return s;
}

// Draws of every width after a run, to show where it left the stream.
QList<std::uint32_t> NextDraws(runtime::TChaChaRandom &random) {
    QList<std::uint32_t> draws;
    for (const std::uint32_t bound : {7u, 300u, 100000u, 0u, 256u, 65536u, 0x80000000u, 3u})
        draws.append(random.RandomBelow(bound));
    return draws;
}

// Runs with the keystream block's passes worked out ahead, where the
// processor can, or looked up as the run goes, for the scope's length.
class TBlockPassesAhead {
public:
    explicit TBlockPassesAhead(bool ahead) { passes::TBlockPasses::SetEnabledForTesting(ahead); }
    ~TBlockPassesAhead() { passes::TBlockPasses::SetEnabledForTesting(true); }
    TBlockPassesAhead(const TBlockPassesAhead &) = delete;
    TBlockPassesAhead &operator=(const TBlockPassesAhead &) = delete;
};

// The ways a run with the program's generator can read the stream on this
// machine.
QList<bool> WaysOfReading() {
    if (passes::TBlockPasses::Available())
        return {false, true};
    qInfo("This processor has no AVX2: only runs that look passes up as they go are checked.");
    return {false};
}

// The keys of a generator's blocks from its first key, made here from the
// cipher itself: keys[0] is the first key, keys[i + 1] the first 32 bytes of
// the block that keys[i] makes.
QList<QByteArray> KeyChain(const unsigned char (&firstKey)[runtime::TChaChaRandom::kKeyBytes],
                           std::uint64_t blocks) {
    const unsigned char nonce[crypto_stream_chacha20_NONCEBYTES] = {};
    QList<QByteArray> keys{QByteArray(reinterpret_cast<const char *>(firstKey), sizeof firstKey)};
    QByteArray block(runtime::TChaChaRandom::kBufferBytes, Qt::Uninitialized);
    for (std::uint64_t i = 0; i < blocks; ++i) {
        crypto_stream_chacha20(reinterpret_cast<unsigned char *>(block.data()), block.size(), nonce,
                               reinterpret_cast<const unsigned char *>(keys.back().data()));
        keys.append(block.first(sizeof firstKey));
    }
    return keys;
}

// The generator object's own bytes, key and buffer.
QByteArrayView ObjectBytes(const runtime::TChaChaRandom &random) {
    return QByteArrayView(reinterpret_cast<const char *>(&random), sizeof random);
}

QStringList Passwords(const TPasswordList &list) {
    QStringList passwords;
    for (qsizetype i = 0; i < list.Count(); ++i)
        passwords.append(list.At(i));
    return passwords;
}

} // namespace

class TestGeneratorGolden : public QObject {
    Q_OBJECT

private slots:
    void samePasswordsFromTheSameState_data() {
        QTest::addColumn<int>("skip");
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<QByteArray>("digest");
        const QString allButSlash = QStringLiteral("!\"#$%&'()=~|`{+*}<>?_-^\\@[;:],.");
        QTest::newRow("all classes, fixed 128")
            << 0 << Fixed("luds", {}, 128, 2000) << QByteArray("20a10c3013aec4ad5b5a92ce9d0dc681");
        QTest::newRow("lower and digits, look-alikes excluded, fixed 20")
            << 3 << Fixed("ld", QStringLiteral("l1O0ア"), 20, 3000)
            << QByteArray("9ced1a677386b9deb37f333de89d8170");
        QTest::newRow("symbols, all but the slash excluded")
            << 1 << Fixed("s", allButSlash, 16, 100)
            << QByteArray("4cf7581dab3d34529b75a6da1f812ff4");
        QTest::newRow("a class wholly excluded, another left")
            << 2 << Fixed("dl", QStringLiteral("0123456789"), 12, 500)
            << QByteArray("ba7881fcff06d73f7ba326a8c7c058d8");
        QTest::newRow("range 8 to 128, all classes")
            << 5 << Range("luds", {}, 8, 128, 2000)
            << QByteArray("18b258f44872ae3071671285c32c001c");
        QTest::newRow("range 128 to 8, upper and symbols, some excluded")
            << 0 << Range("us", QStringLiteral("ABC\\/"), 128, 8, 500)
            << QByteArray("f14dda34615be9e33889f479f5cef682");
        QTest::newRow("range 0 to 300: 16-bit length draws")
            << 1 << Range("l", {}, 0, 300, 3000) << QByteArray("b801d5705bd30d9d0bf072da29a05a3f");
        QTest::newRow("range -70000 to 10: 32-bit length draws")
            << 3 << Range("ud", QStringLiteral("Z9"), -70000, 10, 20000)
            << QByteArray("cc7871b23f9367c8ed4fcaf9bbcde6e2");
        QTest::newRow("range with equal bounds")
            << 7 << Range("d", {}, 20, 20, 50) << QByteArray("d2194eb992e9ef7982948f47b90a46d5");
        QTest::newRow("range below zero")
            << 0 << Range("l", {}, -5, -1, 100) << QByteArray("437dfc875089e3cf7f3c57573acfe9d0");
        QTest::newRow("fixed length 0")
            << 0 << Fixed("l", {}, 0, 10) << QByteArray("7b2a8efd45b47a2c98528a3a3b46cedb");
        QTest::newRow("fixed length below zero")
            << 2 << Fixed("u", {}, -5, 10) << QByteArray("d1cca988a27bec5f4cc54fbf02648ac7");
        QTest::newRow("no passwords")
            << 0 << Fixed("luds", {}, 8, 0) << QByteArray("cf7bb529bcab235f9ba2b7fa2d940162");
        QTest::newRow("negative count")
            << 0 << Range("luds", {}, 8, 128, -3) << QByteArray("cf7bb529bcab235f9ba2b7fa2d940162");
    }
    void samePasswordsFromTheSameState() {
        QFETCH(int, skip);
        QFETCH(TPassSettings, settings);
        QFETCH(QByteArray, digest);

        for (const bool ahead : WaysOfReading()) {
            const TBlockPassesAhead way(ahead);
            runtime::TChaChaRandom random(kKey);
            for (int i = 0; i < skip; ++i)
                random.RandomBelow(256);
            TPasswordList list;
            CreatePasswords(settings, list, random);
            // Nothing the run read from the stream is left in the generator,
            // nor any key that made it: only the key of the block to come.
            QVERIFY(
                std::all_of(random.Begin(), random.Next(), [](unsigned char b) { return b == 0; }));
            const QList<QByteArray> keys = KeyChain(kKey, random.Blocks());
            for (qsizetype i = 0; i + 1 < keys.size(); ++i)
                QVERIFY2(!ObjectBytes(random).contains(keys[i]),
                         qPrintable(QStringLiteral("the key of block %1 is left").arg(i)));
            QVERIFY(ObjectBytes(random).contains(keys.back()));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (qsizetype i = 0; i < list.Count(); ++i) {
                hash.addData(list.Utf8At(i));
                hash.addData("\n");
            }
            const QList<std::uint32_t> next = NextDraws(random);
            for (const std::uint32_t value : next)
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
            const QByteArray actual = hash.result().toHex().left(32);
            if (digest != actual) // the new digest
                qWarning("%s, passes ahead %d: %s", QTest::currentDataTag(), int(ahead),
                         actual.constData());
            QCOMPARE(actual, digest);
            if (ahead)
                continue;

            // Any other destination, and a run that makes every draw through
            // RandomBelow, get the same passwords and leave the stream at the
            // same place.
            runtime::TChaChaRandom again(kKey);
            for (int i = 0; i < skip; ++i)
                again.RandomBelow(256);
            TPlainSource plainSource(again);
            QStringList plain;
            TStringListDestination destination(plain);
            CreatePasswords(settings, destination, plainSource);
            QCOMPARE(plain.size(), list.Count());
            for (qsizetype i = 0; i < plain.size(); ++i)
                QCOMPARE(plain.at(i), list.At(i));
            QCOMPARE(NextDraws(again), next);
        }
    }

    // Settings drawn at random (classes, any set of excluded characters,
    // both length modes): every way of reading the stream makes the same
    // passwords as draws through RandomBelow alone, and leaves the stream at
    // the same place. A seed that fails is printed.
    void everyWayAgreesOnRandomSettings() {
        const QString printable = [] {
            QString chars;
            for (char16_t ch = 0x21; ch <= 0x7E; ++ch)
                chars += QChar(ch);
            return chars;
        }();
        const QList<bool> ways = WaysOfReading();
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            std::mt19937 draw(seed);
            auto below = [&](std::uint32_t n) { return std::uint32_t(draw() % n); };
            TPassSettings settings;
            settings.Char1 = below(2) != 0;
            settings.Char2 = below(2) != 0;
            settings.Char3 = below(2) != 0;
            settings.Char4 = below(4) != 0 || !(settings.Char1 || settings.Char2 || settings.Char3);
            // None, a few, or most of the printable characters.
            const std::uint32_t excludedShare =
                std::array<std::uint32_t, 4>{0, 5, 50, 95}[below(4)];
            for (const QChar ch : printable)
                if (below(100) < excludedShare)
                    settings.ExclusionChar += ch;
            settings.LengthKind = std::int32_t(below(2));
            settings.PasswordLengthFixed = std::int32_t(below(300));
            settings.PasswordLengthStart = std::int32_t(below(200)) - 5;
            settings.PasswordLengthEnd = std::int32_t(below(200)) - 5;
            settings.Output = std::int32_t(1 + below(60));
            if (!HasUsableChars(settings))
                continue;
            // Every chosen class in each password, or a few characters of
            // some, where the settings allow it: rules most drawn passwords
            // hold, drawn again, and rules few hold, drawn directly.
            TClassRule rule;
            if (below(3) == 1)
                rule = EveryChosenClass(settings);
            else if (below(2) == 1)
                for (std::int32_t &least : rule.atLeast)
                    least = std::int32_t(
                        below(1 + std::uint32_t(std::max(DrawnLengths(settings).first, 0)) / 3));
            if (WhyRuleCannotHold(settings, rule))
                rule = {};
            unsigned char key[runtime::TChaChaRandom::kKeyBytes];
            for (unsigned char &byte : key)
                byte = (unsigned char)(draw());
            const std::uint32_t skip = below(4096);

            auto startOfStream = [&](runtime::TChaChaRandom &random) {
                for (std::uint32_t i = 0; i < skip; ++i)
                    random.RandomBelow(256);
            };
            runtime::TChaChaRandom plainRandom(key);
            startOfStream(plainRandom);
            TPlainSource plainSource(plainRandom);
            QStringList expected;
            TStringListDestination destination(expected);
            CreatePasswords(settings, destination, plainSource, rule);
            const QList<std::uint32_t> expectedNext = NextDraws(plainRandom);
            for (const bool ahead : ways) {
                const TBlockPassesAhead way(ahead);
                runtime::TChaChaRandom random(key);
                startOfStream(random);
                TPasswordList list;
                CreatePasswords(settings, list, random, rule);
                if (Passwords(list) != expected || NextDraws(random) != expectedNext)
                    QFAIL(qPrintable(
                        QStringLiteral("seed %1, passes ahead %2, a class rule %3: the run differs")
                            .arg(seed)
                            .arg(ahead)
                            .arg(!rule.IsDrawAlone())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestGeneratorGolden)
#include "test_generator_golden.moc"
