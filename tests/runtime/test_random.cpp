#include "runtime/Random.h"
#include "support/ScriptedRandom.h"

#include <QtTest>

#include <sodium.h>

#include <QByteArray>

#include <climits>
#include <cstring>
#include <vector>

using namespace runtime;

class TestRandom : public QObject {
    Q_OBJECT

    // Feeds every possible raw word once to UniformBelow and checks that the
    // words it accepts map onto 0 .. n-1 in exactly equal numbers.
    template <unsigned Bits> void CheckExactlyUniform(std::uint32_t n) {
        constexpr std::uint32_t kWords = std::uint32_t(1) << Bits;
        std::vector<std::uint32_t> hits(n, 0);
        std::uint32_t rejected = 0;
        for (std::uint32_t raw = 0; raw < kWords; ++raw) {
            int calls = 0;
            bool rejectedThis = false;
            const std::uint32_t result = UniformBelow<Bits>(n, [&]() -> std::uint32_t {
                if (++calls == 2) {
                    rejectedThis = true;
                    return kWords - 1; // the top word is always accepted
                }
                return raw;
            });
            if (rejectedThis) {
                ++rejected;
                continue;
            }
            QVERIFY2(result < n, qPrintable(QStringLiteral("n=%1 raw=%2").arg(n).arg(raw)));
            ++hits[result];
        }
        QCOMPARE(rejected, kWords % n);
        for (std::uint32_t r = 0; r < n; ++r)
            QVERIFY2(hits[r] == kWords / n,
                     qPrintable(
                         QStringLiteral("n=%1 value %2 hit %3 times").arg(n).arg(r).arg(hits[r])));
    }

    // The stream a first key gives, made here from the cipher itself:
    // each 4096-byte block of ChaCha20 (zero nonce and counter) under the
    // current key gives the next key in its first 32 bytes and the usable
    // bytes after them.
    static QByteArray Keystream(const unsigned char (&firstKey)[TChaChaRandom::kKeyBytes],
                                int size) {
        const unsigned char nonce[crypto_stream_chacha20_NONCEBYTES] = {};
        unsigned char key[crypto_stream_chacha20_KEYBYTES];
        std::memcpy(key, firstKey, sizeof key);
        QByteArray stream;
        while (stream.size() < size) {
            QByteArray block(4096, Qt::Uninitialized);
            crypto_stream_chacha20(reinterpret_cast<unsigned char *>(block.data()), block.size(),
                                   nonce, key);
            std::memcpy(key, block.constData(), sizeof key);
            stream += block.sliced(sizeof key);
        }
        return stream.first(size);
    }

    static constexpr unsigned char kKey[TChaChaRandom::kKeyBytes] = {
        1,   8,   15,  22,  29,  36,  43,  50,  57,  64,  71,  78,  85,  92,  99,  106,
        113, 120, 127, 134, 141, 148, 155, 162, 169, 176, 183, 190, 197, 204, 211, 218};

private slots:
    void uniformBelowIsExactOverAllEightBitWords() {
        for (std::uint32_t n = 1; n <= 256; ++n) {
            CheckExactlyUniform<8>(n);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void uniformBelowIsExactOverAllSixteenBitWords_data() {
        QTest::addColumn<std::uint32_t>("n");
        for (std::uint32_t n : {257u, 1000u, 40000u, 65535u, 65536u})
            QTest::addRow("n=%u", n) << n;
    }
    void uniformBelowIsExactOverAllSixteenBitWords() {
        QFETCH(std::uint32_t, n);
        CheckExactlyUniform<16>(n);
    }

    // 32-bit words, scripted: the words that a plain modulo would map with a
    // bias are rejected and the next word decides.
    void uniformBelowRejectsBiasedWords_data() {
        QTest::addColumn<std::uint32_t>("n");
        QTest::addColumn<QList<std::uint32_t>>("words");
        QTest::addColumn<std::uint32_t>("expected");
        QTest::addColumn<int>("used");
        // 2^32 mod 3 == 1: only the raw word 0 is rejected for n = 3.
        QTest::newRow("n=3, 0 rejected") << 3u << QList<std::uint32_t>{0u, 0x55555556u} << 1u << 2;
        QTest::newRow("n=3, 1 accepted") << 3u << QList<std::uint32_t>{1u} << 0u << 1;
        QTest::newRow("n=3, top word") << 3u << QList<std::uint32_t>{0xFFFFFFFFu} << 2u << 1;
        // 2^32 mod 10 == 6: words whose product's low half falls below 6.
        QTest::newRow("n=10, low part 0 rejected")
            << 10u << QList<std::uint32_t>{0u, 0u, 0x80000001u} << 5u << 3;
        // 2^32 mod (2^31 + 1) == 2^31 - 1: almost half of all words are rejected.
        QTest::newRow("n=2^31+1, low part 2 rejected")
            << 0x80000001u << QList<std::uint32_t>{2u, 5u} << 2u << 2;
        QTest::newRow("n=0 yields 0 after one word")
            << 0u << QList<std::uint32_t>{12345u} << 0u << 1;
        QTest::newRow("n=1 yields 0 after one word")
            << 1u << QList<std::uint32_t>{0xFFFFFFFFu} << 0u << 1;
    }
    void uniformBelowRejectsBiasedWords() {
        QFETCH(std::uint32_t, n);
        QFETCH(QList<std::uint32_t>, words);
        QFETCH(std::uint32_t, expected);
        QFETCH(int, used);
        int next = 0;
        const std::uint32_t result = UniformBelow<32>(n, [&] {
            if (next >= words.size())
                throw std::logic_error("ran out of words");
            return words[next++];
        });
        QCOMPARE(result, expected);
        QCOMPARE(next, used);
    }

    void randomBetween_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<std::uint32_t>("draw");
        QTest::addColumn<std::uint32_t>("bound");
        QTest::addColumn<int>("expected");
        QTest::newRow("8..128, lowest") << 8 << 128 << 0u << 120u << 8;
        QTest::newRow("8..128, highest is 127") << 8 << 128 << 119u << 120u << 127;
        QTest::newRow("reversed bounds") << 128 << 8 << 119u << 120u << 127;
        QTest::newRow("equal bounds still draw") << 20 << 20 << 0u << 0u << 20;
        QTest::newRow("negative") << -5 << 3 << 2u << 8u << -3;
        QTest::newRow("whole 32-bit range")
            << INT_MIN << INT_MAX << 0xFFFFFFFEu << 0xFFFFFFFFu << INT_MAX - 1;
    }
    void randomBetween() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(std::uint32_t, draw);
        QFETCH(std::uint32_t, bound);
        QFETCH(int, expected);
        TScriptedRandom source({draw});
        QCOMPARE(RandomBetween(source, a, b), expected);
        QCOMPARE(source.bounds, QList<std::uint32_t>{bound});
    }

    // Draws of bound 256 hand out the keystream byte by byte, across several
    // blocks.
    void chachaServesTheKeystream() {
        const QByteArray stream = Keystream(kKey, 3 * 4096 + 64);
        TChaChaRandom generator(kKey);
        for (int i = 0; i < stream.size(); ++i)
            QCOMPARE(generator.RandomBelow(256), std::uint32_t(std::uint8_t(stream[i])));
    }

    // Larger bounds take two or four bytes, little-endian; bytes too few for
    // a request at the end of a block are skipped.
    void chachaWiderDraws() {
        constexpr int kUsable = int(TChaChaRandom::kUsableBytes);
        const QByteArray stream = Keystream(kKey, 2 * kUsable);
        auto byte = [&](int i) { return std::uint32_t(std::uint8_t(stream[i])); };
        TChaChaRandom generator(kKey);
        QCOMPARE(generator.RandomBelow(256), byte(0));
        QCOMPARE(generator.RandomBelow(65536), byte(1) | byte(2) << 8);
        QCOMPARE(generator.Take<4>(), byte(3) | byte(4) << 8 | byte(5) << 16 | byte(6) << 24);
        for (int i = 7; i < kUsable - 1; ++i)
            generator.Take<1>();
        QCOMPARE(generator.Take<2>(), byte(kUsable) | byte(kUsable + 1) << 8);
    }

    void chachaSeedsFromEntropy() {
        TChaChaRandom a;
        TChaChaRandom b;
        std::vector<std::uint32_t> wordsA, wordsB;
        for (int i = 0; i < 8; ++i) {
            wordsA.push_back(a.Take<4>());
            wordsB.push_back(b.Take<4>());
        }
        QVERIFY(wordsA != wordsB);
    }

    // The keystream is made with the widest vector unit that the processor
    // has and the system saves: libsodium must see AVX2 where the compiler's
    // own detection (which reads the same CPUID and XCR0 bits) does. A
    // library built without its detection halves the speed of long passwords.
    void chachaUsesTheProcessorsVectorUnit() {
#if defined(__x86_64__) || defined(__i386__)
        QVERIFY(sodium_init() >= 0);
        __builtin_cpu_init();
        QCOMPARE(sodium_runtime_has_avx() != 0, __builtin_cpu_supports("avx") != 0);
        QCOMPARE(sodium_runtime_has_avx2() != 0, __builtin_cpu_supports("avx2") != 0);
#else
        QSKIP("libsodium picks vector code on x86 only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestRandom)
#include "test_random.moc"
