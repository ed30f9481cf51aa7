// The strength of a run's passwords against values worked out here another
// way: by the classes' counts in a password (a multinomial sum), and for
// small alphabets by listing every password there is.
#include "engine/CharClasses.h"
#include "engine/Strength.h"
#include "support/ClassLetters.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A chosen class as a draw sees it: its usable characters and the
// probability of each at a position. A pass keeps a character with
// probability 1/4 * 1/size, so each is worth 1/size before normalising.
struct TClass {
    std::size_t number = 0;
    QString usable;
    double each = 0;
};

// At least so many characters of each class, by class number.
using TAtLeast = QList<int>;

std::vector<TClass> Classes(const TPassSettings &s) {
    const bool chosen[] = {s.Char1, s.Char2, s.Char3, s.Char4};
    std::vector<TClass> classes;
    double total = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        if (!chosen[c])
            continue;
        TClass k;
        k.number = c;
        for (const char16_t ch : CharClasses[c])
            if (!s.ExclusionChar.contains(QChar(ch)))
                k.usable += QChar(ch);
        k.each = 1.0 / double(CharClasses[c].size());
        total += double(k.usable.size()) * k.each;
        classes.push_back(k);
    }
    for (TClass &k : classes)
        k.each /= total;
    return classes;
}

// The lengths the run draws, each as likely: [start, end) in range mode.
std::vector<int> Lengths(const TPassSettings &s) {
    if (s.LengthKind == 0)
        return {s.PasswordLengthFixed};
    std::vector<int> lengths;
    for (int l = s.PasswordLengthStart; l < s.PasswordLengthEnd; ++l)
        lengths.push_back(l);
    return lengths;
}

// One of every chosen class.
TAtLeast EveryClass(const TPassSettings &s) {
    return {s.Char1 ? 1 : 0, s.Char2 ? 1 : 0, s.Char3 ? 1 : 0, s.Char4 ? 1 : 0};
}

TClassRule Rule(const TAtLeast &atLeast) {
    TClassRule rule;
    std::copy(atLeast.begin(), atLeast.end(), rule.atLeast.begin());
    return rule;
}

// Every way of splitting `length` characters among the classes.
void Counts(std::size_t classes, int length, const std::function<void(const std::vector<int> &)> &f,
            std::vector<int> counts = {}) {
    if (counts.size() + 1 == classes) {
        counts.push_back(length);
        f(counts);
        return;
    }
    for (int n = 0; n <= length; ++n) {
        std::vector<int> more = counts;
        more.push_back(n);
        Counts(classes, length - n, f, more);
    }
}

// The entropy over the classes' counts: the passwords with counts c are
// length!/prod(c!) * prod(usable^c) in number, each of probability
// prod(each^c); under the rule only those with every count at least the
// rule's, in proportion.
double ByCounts(const TPassSettings &s, const TAtLeast &atLeast) {
    const std::vector<TClass> classes = Classes(s);
    const std::vector<int> lengths = Lengths(s);
    double bits = 0;
    for (const int length : lengths) {
        struct TGroup {
            double logNumber, logP;
        };
        std::vector<TGroup> groups;
        Counts(classes.size(), length, [&](const std::vector<int> &counts) {
            double logNumber = std::lgamma(length + 1.0);
            double logP = 0;
            for (std::size_t c = 0; c < classes.size(); ++c) {
                if (counts[c] > 0 && classes[c].usable.isEmpty())
                    return;
                if (counts[c] < atLeast[classes[c].number])
                    return;
                logNumber += counts[c] * std::log(double(classes[c].usable.size())) -
                             std::lgamma(counts[c] + 1.0);
                logP += counts[c] * std::log(classes[c].each);
            }
            groups.push_back({logNumber, logP});
        });
        double total = 0;
        for (const TGroup &g : groups)
            total += std::exp(g.logNumber + g.logP);
        double h = 0;
        for (const TGroup &g : groups) {
            const double p = std::exp(g.logP) / total;
            h -= std::exp(g.logNumber) * p * std::log2(p);
        }
        bits += (std::log2(double(lengths.size())) + h) / double(lengths.size());
    }
    return bits;
}

// The entropy by listing every password of every length.
double ByListing(const TPassSettings &s, const TAtLeast &atLeast) {
    const std::vector<TClass> classes = Classes(s);
    QString alphabet;
    std::vector<double> p;
    std::vector<std::size_t> classOf;
    for (std::size_t c = 0; c < classes.size(); ++c)
        for (const QChar ch : classes[c].usable) {
            alphabet += ch;
            p.push_back(classes[c].each);
            classOf.push_back(c);
        }
    const std::vector<int> lengths = Lengths(s);
    std::vector<double> all;
    for (const int length : lengths) {
        std::vector<double> these;
        std::vector<std::size_t> digits(std::size_t(length), 0);
        for (;;) {
            double prob = 1.0 / double(lengths.size());
            std::vector<int> seen(classes.size(), 0);
            for (const std::size_t d : digits) {
                prob *= p[d];
                ++seen[classOf[d]];
            }
            bool holds = true;
            for (std::size_t c = 0; c < classes.size(); ++c)
                holds = holds && seen[c] >= atLeast[classes[c].number];
            if (holds)
                these.push_back(prob);
            std::size_t i = 0;
            while (i < digits.size() && ++digits[i] == std::size_t(alphabet.size()))
                digits[i++] = 0;
            if (i == digits.size())
                break;
        }
        double sum = 0;
        for (const double q : these)
            sum += q;
        for (const double q : these)
            all.push_back(q / sum / double(lengths.size()));
    }
    double h = 0;
    for (const double q : all)
        h -= q * std::log2(q);
    return h;
}

} // namespace

class TestStrength : public QObject {
    Q_OBJECT

private slots:
    // The draw's own example: all four classes, 8 characters.
    void allClassesOfEight() {
        const std::optional<double> bits =
            PasswordEntropyBits(ClassSettings("luds", {}, 8), TClassRule{});
        QVERIFY(bits);
        QCOMPARE(QString::number(*bits, 'f', 2), QStringLiteral("51.45"));
        // Per character: 2 bits for the class, then log2 of its size.
        QVERIFY(std::abs(*bits - 8 * (2 + (2 * std::log2(26.0) + std::log2(10.0) + 5) / 4)) < 1e-9);
    }

    // Each row's value worked out by the classes' counts, or where the
    // alphabet is small enough, by listing every password.
    void againstValuesWorkedOutHere_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<TAtLeast>("atLeast");
        QTest::addColumn<bool>("listed");
        const QString similar = QString::fromUtf16(SimilarChars.data(), SimilarChars.size());
        const auto allBut = [](std::u16string_view chars, const char *kept) {
            QString excluded;
            for (const char16_t ch : chars)
                if (!std::strchr(kept, char(ch)))
                    excluded += QChar(ch);
            return excluded;
        };
        const QString abAnd0 = allBut(LowerChars, "ab") + allBut(DigitChars, "0");
        const QString one = allBut(LowerChars, "a") + allBut(UpperChars, "B") +
                            allBut(DigitChars, "7") + allBut(SymbolChars, "!");
        for (const bool every : {false, true}) {
            const char *rule = every ? ", every class" : "";
            const auto row = [&](const char *name, const TPassSettings &s, bool listed) {
                QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(rule)))
                    << s << (every ? EveryClass(s) : TAtLeast{0, 0, 0, 0}) << listed;
            };
            row("luds, 8", ClassSettings("luds", {}, 8), false);
            row("luds, 128", ClassSettings("luds", {}, 128), false);
            row("luds, look-alikes left out, 20", ClassSettings("luds", similar, 20), false);
            row("luds, all lowercase but a left out, 8",
                ClassSettings("luds", allBut(LowerChars, "a"), 8), false);
            row("lud, range 8 to 16", ClassSettings("lud", {}, 8, 17), false);
            row("ds, some left out, range 10 to 12",
                ClassSettings("ds", QStringLiteral("0!?"), 10, 13), false);
            row("l, 12", ClassSettings("l", {}, 12), false);
            row("digits 0 1 9, 8", ClassSettings("d", allBut(DigitChars, "019"), 8), true);
            row("a b and 0, 8", ClassSettings("ld", abAnd0, 8), true);
            row("a b and 0, range 8 to 9", ClassSettings("ld", abAnd0, 8, 10), true);
            row("one of each class, 8", ClassSettings("luds", one, 8), true);
        }
        // Rules of more than one of a class.
        QTest::newRow("luds, 8, two digits and a symbol")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 2, 1} << false;
        QTest::newRow("luds, 8, seven digits")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 7, 0} << false;
        QTest::newRow("luds, 128, forty of three classes")
            << ClassSettings("luds", {}, 128) << TAtLeast{40, 40, 40, 0} << false;
        QTest::newRow("lus, look-alikes left out, range 8 to 20, three of two")
            << ClassSettings("lus", similar, 8, 21) << TAtLeast{0, 3, 0, 3} << false;
        QTest::newRow("a b and 0, 8, three letters and two digits")
            << ClassSettings("ld", abAnd0, 8) << TAtLeast{3, 0, 2, 0} << true;
    }
    void againstValuesWorkedOutHere() {
        QFETCH(TPassSettings, settings);
        QFETCH(TAtLeast, atLeast);
        QFETCH(bool, listed);
        const std::optional<double> bits = PasswordEntropyBits(settings, Rule(atLeast));
        QVERIFY(bits);
        const double expected = listed ? ByListing(settings, atLeast) : ByCounts(settings, atLeast);
        QVERIFY2(
            std::abs(*bits - expected) < 1e-9 * expected,
            qPrintable(
                QStringLiteral("%1 against %2").arg(*bits, 0, 'f', 12).arg(expected, 0, 'f', 12)));
    }

    // Where the run could not start there is no strength to give.
    void noneWhereNoRunCould_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<TAtLeast>("atLeast");
        const TAtLeast none{0, 0, 0, 0};
        QTest::newRow("no class") << ClassSettings("", {}, 8) << none;
        QTest::newRow("every character left out")
            << ClassSettings("d", QStringLiteral("0123456789"), 8) << none;
        QTest::newRow("a chosen class with none left, every class")
            << ClassSettings("ld", QStringLiteral("0123456789"), 8) << TAtLeast{1, 0, 1, 0};
        QTest::newRow("shorter than the classes, every class")
            << ClassSettings("luds", {}, 3) << TAtLeast{1, 1, 1, 1};
        QTest::newRow("more digits than characters")
            << ClassSettings("luds", {}, 8) << TAtLeast{0, 0, 9, 0};
    }
    void noneWhereNoRunCould() {
        QFETCH(TPassSettings, settings);
        QFETCH(TAtLeast, atLeast);
        QVERIFY(!PasswordEntropyBits(settings, Rule(atLeast)));
    }
};

QTEST_GUILESS_MAIN(TestStrength)
#include "test_Strength.moc"
