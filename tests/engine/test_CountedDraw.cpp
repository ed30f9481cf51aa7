// Passwords under class rules drawn straight from the rule's conditioned
// draw, against the class counts' distribution worked out here by listing
// every count, and against the passwords drawn again until they hold the
// rule: chi-squared tests at 0.1% from fixed keys, so that they never fail
// by chance.
#include "engine/CountedDraw.h"
#include "engine/generator.h"
#include "support/ClassLetters.h"
#include "support/StringListDestination.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

using TCounts = std::array<int, 4>;
using TAtLeast = QList<int>;

TClassRule Rule(const TAtLeast &atLeast) {
    TClassRule rule;
    std::copy(atLeast.begin(), atLeast.end(), rule.atLeast.begin());
    return rule;
}

TCounts CountsOf(const QString &password) {
    TCounts counts{};
    for (const QChar ch : password)
        ++counts[ClassOf(ch.unicode())];
    return counts;
}

// The class counts of passwords of `length` that hold the rule, each with
// its probability under the rule: a drawn password's counts are
// multinomial, each class as likely at a position as the share of its
// usable characters' weights (one over the class's size each).
std::map<TCounts, double> CountsUnderRule(const TPassSettings &s, const TAtLeast &atLeast,
                                          int length) {
    const bool chosen[] = {s.Char1, s.Char2, s.Char3, s.Char4};
    std::array<double, 4> share{};
    double total = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        if (!chosen[c])
            continue;
        for (const char16_t ch : CharClasses[c])
            if (!s.ExclusionChar.contains(QChar(ch)))
                share[c] += 1.0 / double(CharClasses[c].size());
        total += share[c];
    }
    std::map<TCounts, double> counts;
    double holds = 0;
    const std::function<void(std::size_t, int, TCounts)> split = [&](std::size_t c, int left,
                                                                     TCounts k) {
        if (c == 3) {
            k[3] = left;
            double log = std::lgamma(length + 1.0);
            for (std::size_t i = 0; i < 4; ++i) {
                if (k[i] < atLeast[qsizetype(i)] || (k[i] > 0 && share[i] == 0))
                    return;
                log += k[i] * (k[i] > 0 ? std::log(share[i] / total) : 0) - std::lgamma(k[i] + 1.0);
            }
            counts[k] = std::exp(log);
            holds += std::exp(log);
            return;
        }
        for (int n = 0; n <= left; ++n) {
            k[c] = n;
            split(c + 1, left - n, k);
        }
    };
    split(0, length, {});
    for (auto &[k, p] : counts)
        p /= holds;
    return counts;
}

// The chi-squared value that a variable of `df` degrees of freedom passes
// once in a thousand (Wilson and Hilferty's approximation).
double OneInAThousand(int df) {
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1 - a + 3.090 * std::sqrt(a), 3);
}

// Observed counts against expected ones, the expected below 5 pooled.
void CheckFit(const std::map<TCounts, qint64> &seen, const std::map<TCounts, double> &expected,
              qint64 draws) {
    double chiSquared = 0;
    int cells = 0;
    double pooledExpected = 0;
    qint64 pooledSeen = 0;
    for (const auto &[k, p] : expected) {
        const auto found = seen.find(k);
        const qint64 o = found == seen.end() ? 0 : found->second;
        if (p * double(draws) < 5) {
            pooledExpected += p * double(draws);
            pooledSeen += o;
            continue;
        }
        const double e = p * double(draws);
        chiSquared += (double(o) - e) * (double(o) - e) / e;
        ++cells;
    }
    if (pooledExpected >= 5) {
        chiSquared += (double(pooledSeen) - pooledExpected) *
                      (double(pooledSeen) - pooledExpected) / pooledExpected;
        ++cells;
    }
    QVERIFY(cells > 1);
    QVERIFY2(chiSquared < OneInAThousand(cells - 1),
             qPrintable(QStringLiteral("chi-squared %1 over %2 cells").arg(chiSquared).arg(cells)));
}

// Two samples of the same size from the same distribution? Cells seen
// fewer than 10 times in both are pooled.
void CheckSame(const std::map<TCounts, qint64> &a, const std::map<TCounts, qint64> &b) {
    std::map<TCounts, std::pair<qint64, qint64>> both;
    for (const auto &[k, n] : a)
        both[k].first = n;
    for (const auto &[k, n] : b)
        both[k].second = n;
    double chiSquared = 0;
    int cells = 0;
    std::pair<qint64, qint64> pooled;
    const auto add = [&](std::pair<qint64, qint64> n) {
        const double d = double(n.first - n.second);
        chiSquared += d * d / double(n.first + n.second);
        ++cells;
    };
    for (const auto &[k, n] : both) {
        if (n.first + n.second < 10) {
            pooled.first += n.first;
            pooled.second += n.second;
        } else {
            add(n);
        }
    }
    if (pooled.first + pooled.second >= 10)
        add(pooled);
    QVERIFY2(chiSquared < OneInAThousand(cells - 1),
             qPrintable(QStringLiteral("chi-squared %1 over %2 cells").arg(chiSquared).arg(cells)));
}

constexpr qint64 kDraws = 50000;

} // namespace

class TestCountedDraw : public QObject {
    Q_OBJECT

private slots:
    // Drawn directly, and drawn again until they hold the rule where that
    // is quick: every password holds the rule, and the class counts follow
    // the rule's conditioned draw, the same both ways.
    void countsFollowTheConditionedDraw_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<TAtLeast>("atLeast");
        QTest::addColumn<bool>("redrawnToo");
        QTest::newRow("luds, 8, two digits and a symbol")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 2, 1} << true;
        QTest::newRow("lds, all lowercase but a left out, 10, a letter and three symbols")
            << ClassSettings("lds", QStringLiteral("bcdefghijklmnopqrstuvwxyz"), 10)
            << TAtLeast{1, 0, 0, 3} << true;
        QTest::newRow("luds, 8, seven digits (one drawn password in 2,600)")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 7, 0} << false;
        QTest::newRow("luds, 128, forty of three classes")
            << ClassSettings("luds", {}, 128) << TAtLeast{40, 40, 40, 0} << false;
    }
    void countsFollowTheConditionedDraw() {
        QFETCH(TPassSettings, settings);
        QFETCH(TAtLeast, atLeast);
        QFETCH(bool, redrawnToo);
        const TClassRule rule = Rule(atLeast);
        const int length = settings.PasswordLengthFixed;
        const unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {41};
        runtime::TChaChaRandom random(key);
        const TCountedDraw direct(settings, rule, TCountedDraw::TLengths::Every);
        std::map<TCounts, qint64> drawn;
        std::vector<char> password(static_cast<std::size_t>(length));
        for (qint64 i = 0; i < kDraws; ++i) {
            direct.Draw(random, password.data(), length);
            const TCounts counts = CountsOf(QString::fromLatin1(password.data(), length));
            for (std::size_t c = 0; c < 4; ++c)
                QVERIFY(counts[c] >= atLeast[qsizetype(c)]);
            ++drawn[counts];
        }
        const std::map<TCounts, double> expected = CountsUnderRule(settings, atLeast, length);
        CheckFit(drawn, expected, kDraws);
        if (!redrawnToo)
            return;
        settings.Output = int(kDraws);
        QStringList list;
        TStringListDestination destination(list);
        CreatePasswords(settings, destination, random, rule);
        std::map<TCounts, qint64> redrawn;
        for (const QString &p : list)
            ++redrawn[CountsOf(p)];
        CheckFit(redrawn, expected, kDraws);
        CheckSame(drawn, redrawn);
    }

    // Given its counts, a password's classes are spread over its positions
    // alike and its characters are each class's alike: each position's
    // class, and each character, as often as the counts have them.
    void positionsAndCharactersAlike() {
        const TPassSettings settings = ClassSettings("luds", QStringLiteral("0!"), 8);
        const TAtLeast atLeast{0, 0, 6, 1};
        const TCountedDraw direct(settings, Rule(atLeast));
        QVERIFY(direct.IsDirect(8));
        const unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {43};
        runtime::TChaChaRandom random(key);
        std::map<TCounts, qint64> positions; // {position, class, 0, 0}
        std::map<TCounts, qint64> characters;
        std::array<double, 4> perClass{};
        char password[8];
        for (qint64 i = 0; i < kDraws; ++i) {
            direct.Draw(random, password, 8);
            for (int at = 0; at < 8; ++at) {
                const int c = int(ClassOf(char16_t(static_cast<unsigned char>(password[at]))));
                ++positions[{at, c, 0, 0}];
                ++characters[{password[at], 0, 0, 0}];
                perClass[std::size_t(c)] += 1;
            }
        }
        std::map<TCounts, double> samePositions;
        std::map<TCounts, double> sameCharacters;
        for (int c = 0; c < 4; ++c) {
            const double share = perClass[std::size_t(c)] / (8.0 * kDraws);
            for (int at = 0; at < 8; ++at)
                samePositions[{at, c, 0, 0}] = share / 8;
            QString usable;
            for (const char16_t ch : CharClasses[std::size_t(c)])
                if (!settings.ExclusionChar.contains(QChar(ch)))
                    usable += QChar(ch);
            for (const QChar ch : usable)
                sameCharacters[{ch.unicode(), 0, 0, 0}] = share / double(usable.size());
        }
        CheckFit(positions, samePositions, kDraws * 8);
        CheckFit(characters, sameCharacters, kDraws * 8);
    }

    // Every acceptance decided in whole numbers decides as the floating
    // point does where it can tell: the same passwords from the same key.
    void wholeNumbersDecideAlike_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<TAtLeast>("atLeast");
        QTest::newRow("luds, 8, seven digits")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 7, 0};
        QTest::newRow("luds, look-alikes left out, range 9 to 20, two of each")
            << ClassSettings("luds", QString::fromUtf16(SimilarChars.data(), SimilarChars.size()),
                             9, 21)
            << TAtLeast{2, 2, 2, 2};
        QTest::newRow("ls, all symbols but ! left out, 128, a hundred symbols")
            << ClassSettings(
                   "ls", QString::fromUtf16(SymbolChars.data() + 1, SymbolChars.size() - 1), 128)
            << TAtLeast{0, 0, 0, 100};
    }
    void wholeNumbersDecideAlike() {
        QFETCH(TPassSettings, settings);
        QFETCH(TAtLeast, atLeast);
        const TClassRule rule = Rule(atLeast);
        settings.Output = 2000;
        const unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {47};
        TCountedDraw floating(settings, rule, TCountedDraw::TLengths::Every);
        TCountedDraw exact(settings, rule, TCountedDraw::TLengths::Every);
        exact.DecideExactlyForTesting();
        runtime::TChaChaRandom a(key);
        runtime::TChaChaRandom b(key);
        std::vector<char> first(std::size_t(LongestPassword(settings)));
        std::vector<char> second(first.size());
        for (int i = 0; i < settings.Output; ++i) {
            const std::int32_t length =
                runtime::RandomBetween(a, settings.PasswordLengthStart, settings.PasswordLengthEnd);
            QCOMPARE(
                runtime::RandomBetween(b, settings.PasswordLengthStart, settings.PasswordLengthEnd),
                length);
            const std::int32_t n = settings.LengthKind == 1 ? length : settings.PasswordLengthFixed;
            floating.Draw(a, first.data(), n);
            exact.Draw(b, second.data(), n);
            QCOMPARE(QByteArray(first.data(), n), QByteArray(second.data(), n));
        }
        QCOMPARE(a.RandomBelow(1u << 31), b.RandomBelow(1u << 31));
    }
};

QTEST_GUILESS_MAIN(TestCountedDraw)
#include "test_CountedDraw.moc"
