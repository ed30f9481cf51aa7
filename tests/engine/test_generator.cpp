/*
 * Checks how CreatePasswords turns random draws into passwords, first draw by draw and then over
 * long runs. Settings go in with a random source, and the passwords come out through a destination
 * that fills a string list. A scripted source hands out chosen numbers and records the bound of
 * each draw, so those tests fix both the result and the order of the draws. A character costs one
 * draw below 4 for its class and, when that class is chosen, one below the class's size; a class
 * not chosen or an excluded character starts the character again. Runs from real generators are
 * checked by lengths, allowed characters and class frequencies instead. Settings that can never
 * finish must throw before the first draw.
 */
#include "engine/CharClasses.h"
#include "engine/generator.h"
#include "support/ClassLetters.h"
#include "support/ScriptedRandom.h"
#include "support/StringListDestination.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The arguments follow the class numbers 0 to 3 that the scripts draw. The other fields keep what
// TPassSettings starts with, so a test that depends on a length, a count or an exclusion has to
// set it or check it.
TPassSettings Settings(bool lower, bool upper, bool digits, bool symbols) {
    TPassSettings s;
    s.Char1 = lower;
    s.Char2 = upper;
    s.Char3 = digits;
    s.Char4 = symbols;
    return s;
}

// Each call starts from an empty list, so the run makes the full Output. Without a rule nothing is
// asked of the classes: lowercase and digits may both be chosen and "d" alone still passes.
QStringList Run(const TPassSettings &settings, runtime::TRandomSource &source,
                const TClassRule &rule = {}) {
    QStringList list;
    TStringListDestination destination(list);
    CreatePasswords(settings, destination, source, rule);
    return list;
}

// The classes of the characters, by class number.
std::array<qint64, 4> ClassCounts(const QString &text) {
    std::array<qint64, 4> counts{};
    // The result of ClassOf is used as an index unchecked, so the text may hold only characters
    // that map to 0 to 3.
    for (const QChar ch : text)
        ++counts[ClassOf(ch.unicode())];
    return counts;
}

// The share of each class's characters in a password of `length` drawn
// with the class shares `share` and then kept only when it holds every
// class: the sum over every split of the length among the classes that
// gives each at least one, of the split's probability (multinomial) times
// its counts.
std::array<double, 4> ConditionedShares(const std::array<double, 4> &share, int length) {
    // Needs a length of at least 4 and shares above zero: with a shorter length no split exists
    // and the division at the end is 0 by 0, and a share of zero has no finite logarithm. For
    // length 4 the only split is 1, 1, 1, 1, so each result is 0.25 whatever the shares are.
    std::array<double, 4> expected{};
    double holds = 0;
    for (int a = 1; a < length; ++a)
        for (int b = 1; a + b < length; ++b)
            for (int c = 1; a + b + c < length; ++c) {
                // The loop conditions keep a + b + c below the length, so d is at least 1 and the
                // fourth class needs no loop of its own.
                const int d = length - a - b - c;
                // The multinomial probability length!/(a! b! c! d!) times each share to the power
                // of its count, summed as logarithms because lgamma(n + 1) is ln n!. This way no
                // factorial is formed as a number of its own.
                const double p = std::exp(
                    std::lgamma(length + 1.0) - std::lgamma(a + 1.0) - std::lgamma(b + 1.0) -
                    std::lgamma(c + 1.0) - std::lgamma(d + 1.0) + a * std::log(share[0]) +
                    b * std::log(share[1]) + c * std::log(share[2]) + d * std::log(share[3]));
                // Adds up to the probability that a password holds every class, which is what the
                // sums are divided by to condition them on the rule.
                holds += p;
                const int counts[] = {a, b, c, d};
                for (std::size_t k = 0; k < 4; ++k)
                    expected[k] += p * counts[k];
            }
    // Dividing by holds gives the expected count per password under the rule, and dividing by the
    // length turns that into a share, so the four results add up to 1.
    for (double &e : expected)
        e /= holds * length;
    return expected;
}

// A destination that refuses its n-th entry.
class TRefusingDestination final : public TPasswordDestination {
public:
    explicit TRefusingDestination(int refuseAt) : refuseAt_(refuseAt) {}
    qsizetype Count() const override { return entries.size(); }
    void Append(QStringView password) override {
        // Throws before the entry is added, so entries keeps just what was accepted. With refuseAt
        // 3 the first two go in and the third throws; the size then stays at 2, so a further call
        // would throw again.
        if (entries.size() + 1 == refuseAt_)
            throw std::runtime_error("list refused the entry");
        entries.append(password.toString());
    }
    QStringList entries;

private:
    int refuseAt_;
};

using Draws = QList<std::uint32_t>;

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot named without it. The names and types in QFETCH have to match those in addColumn; a
// mismatch shows only when the test runs.
class TestGenerator : public QObject {
    Q_OBJECT

private slots:
    void classStrings() {
        QCOMPARE(SymbolChars.size(), 32u);
        QString all;
        for (auto chars : CharClasses)
            all += QString::fromUtf16(chars.data(), chars.size());
        // 26 + 26 + 10 + 32 = 94, as many as there are codes from 0x21 to 0x7E. With the loop
        // below finding each of those once, the total leaves no room for any other character.
        QCOMPARE(all.size(), 94);
        // Together the classes hold every printable ASCII character but the
        // space, each exactly once.
        for (char16_t ch = 0x21; ch <= 0x7E; ++ch)
            QCOMPARE(all.count(QChar(ch)), 1);
    }

    // Fixed length 2, lowercase and digits, "l" excluded: seven draws make "7a".
    void workedExample() {
        TPassSettings s = Settings(true, false, true, false);
        s.ExclusionChar = QStringLiteral("l");
        s.PasswordLengthFixed = 2;
        s.Output = 1;
        // 2 and 7 pick the digit 7. 1 picks uppercase, which is not chosen, so no position is
        // drawn. 0 and 11 pick the excluded l, and 0 and 0 then give a.
        TScriptedRandom source({2, 7, 1, 0, 11, 0, 0});
        QCOMPARE(Run(s, source), QStringList{QStringLiteral("7a")});
        // The two 4s in a row are the class not chosen: it costs one draw, while an excluded
        // character costs two.
        QCOMPARE(source.bounds, (Draws{4, 10, 4, 4, 26, 4, 26}));
        QVERIFY(source.AllUsed());
    }

    // Only lowercase chosen and every later draw 0: each character costs two
    // draws (class, position), each range-mode password one more in front.
    void lengthRules_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<Draws>("script");
        QTest::addColumn<std::uint32_t>("lengthBound"); // first draw's bound in range mode
        QTest::addColumn<int>("expectedLength");
        QTest::newRow("fixed 128") << 0 << 128 << 1 << 1 << Draws{} << 0u << 128;
        QTest::newRow("fixed 1") << 0 << 1 << 1 << 1 << Draws{} << 0u << 1;
        // The bound is the distance between the two ends, 128 - 8 = 120, and the draw is added to
        // the lower one: 0 gives 8, and the largest draw, 119, gives 127. The upper end itself is
        // never reached.
        QTest::newRow("range 8..128, lowest") << 1 << 0 << 8 << 128 << Draws{0} << 120u << 8;
        QTest::newRow("range 8..128, highest is 127")
            << 1 << 0 << 8 << 128 << Draws{119} << 120u << 127;
        QTest::newRow("range 128..8 is the same")
            << 1 << 0 << 128 << 8 << Draws{119} << 120u << 127;
        // The distance is 0 here, and the draw is still made with a bound of 0. Skipping it would
        // shift every later draw of the run.
        QTest::newRow("equal bounds still draw") << 1 << 0 << 20 << 20 << Draws{0} << 0u << 20;
        QTest::newRow("range unread in fixed mode") << 0 << 12 << 30 << 40 << Draws{} << 0u << 12;
        QTest::newRow("fixed unread in range mode") << 1 << 99 << 5 << 6 << Draws{0} << 1u << 5;
    }
    void lengthRules() {
        QFETCH(int, kind);
        QFETCH(int, fixed);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(Draws, script);
        QFETCH(std::uint32_t, lengthBound);
        QFETCH(int, expectedLength);

        TPassSettings s = Settings(true, false, false, false);
        s.LengthKind = kind;
        s.PasswordLengthFixed = fixed;
        s.PasswordLengthStart = start;
        s.PasswordLengthEnd = end;
        s.Output = 1;
        // The second argument is the number given once the script has run out. Class 0 and
        // position 0 make every character an a, so only the length varies between rows.
        TScriptedRandom source(script, 0);
        const QStringList list = Run(s, source);
        QCOMPARE(list, QStringList{QString(expectedLength, QLatin1Char('a'))});

        // The expected bounds are built from the length, so a draw too many, too few or out of
        // order fails even where the password comes out right.
        Draws expected;
        if (kind == 1)
            expected.append(lengthBound);
        for (int i = 0; i < expectedLength; ++i)
            expected << 4 << 26;
        QCOMPARE(source.bounds, expected);
    }

    // Every range-mode password draws its own length.
    void rangeDrawsPerPassword() {
        TPassSettings s = Settings(false, false, true, false);
        s.LengthKind = 1;
        s.PasswordLengthStart = 1;
        s.PasswordLengthEnd = 4;
        s.Output = 2;
        // The first password draws 1 for a length of 1 + 1 = 2, then class 2 with positions 3 and
        // 4. The second draws 0 for a length of 1, then class 2 with position 9.
        TScriptedRandom source({1, 2, 3, 2, 4, 0, 2, 9});
        QCOMPARE(Run(s, source), (QStringList{QStringLiteral("34"), QStringLiteral("9")}));
        QCOMPARE(source.bounds, (Draws{3, 4, 10, 4, 10, 3, 4, 10}));
    }

    void nothingDrawn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("emptyEntries");
        // A count of zero or less makes no entries at all, whereas a fixed length of zero or less
        // still makes Output entries, each of them empty. Neither case may touch the source.
        QTest::newRow("count 0, fixed") << 0 << 8 << 0 << 0;
        QTest::newRow("count -1, fixed") << 0 << 8 << -1 << 0;
        QTest::newRow("count 0, range") << 1 << 8 << 0 << 0;
        QTest::newRow("count -2147483648, range") << 1 << 8 << INT_MIN << 0;
        QTest::newRow("fixed length 0") << 0 << 0 << 3 << 3;
        QTest::newRow("fixed length -5") << 0 << -5 << 2 << 2;
    }
    void nothingDrawn() {
        QFETCH(int, kind);
        QFETCH(int, fixed);
        QFETCH(int, output);
        QFETCH(int, emptyEntries);
        TPassSettings s = Settings(true, true, true, true);
        s.LengthKind = kind;
        s.PasswordLengthFixed = fixed;
        s.Output = output;
        TScriptedRandom source({});
        QCOMPARE(Run(s, source), QStringList(emptyEntries, QString()));
        QVERIFY(source.bounds.isEmpty());
    }

    // The run counts what the destination already holds.
    void stopsWhenDestinationIsFull() {
        QStringList list{QStringLiteral("x"), QStringLiteral("y")};
        TStringListDestination destination(list);
        TPassSettings s = Settings(true, false, false, false);
        // Output is the size the destination should reach, not the number to add: with two entries
        // there already, one password is made, from class 0 and position 4.
        s.Output = 3;
        s.PasswordLengthFixed = 1;
        TScriptedRandom source({0, 4});
        CreatePasswords(s, destination, source);
        QCOMPARE(list,
                 (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("e")}));
    }

    void exclusions_data() {
        QTest::addColumn<QString>("exclusion");
        QTest::addColumn<Draws>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<Draws>("bounds");
        // Lowercase and uppercase chosen; draws: class 0 'a', class 1 'A'.
        const Draws aThenA{0, 0, 1, 0};
        QTest::newRow("no exclusions")
            << QString() << aThenA << QStringLiteral("aA") << Draws{4, 26, 4, 26};
        // The first a is thrown away and A becomes the first character; the extra draws 0 and 1
        // then supply b. The order of the result thus shows that a rejected character is replaced
        // at its own place.
        QTest::newRow("excluding a keeps A") << QStringLiteral("a") << (aThenA + Draws{0, 1})
                                             << QStringLiteral("Ab") << Draws{4, 26, 4, 26, 4, 26};
        QTest::newRow("excluding A keeps a") << QStringLiteral("A") << (aThenA + Draws{1, 1})
                                             << QStringLiteral("aB") << Draws{4, 26, 4, 26, 4, 26};
        // Characters that no chosen class holds change nothing.
        QTest::newRow("space, kana, digit, symbol")
            << QStringLiteral(" あ7#é") << aThenA << QStringLiteral("aA") << Draws{4, 26, 4, 26};
        // Compared as they are: full-width letters leave out no ASCII ones.
        QTest::newRow("full-width a and A")
            << QStringLiteral("ａＡ") << aThenA << QStringLiteral("aA") << Draws{4, 26, 4, 26};
        // Only the A of the script is hit, since a is not in the exclusion string. The draws 0 and
        // 2 then give c.
        QTest::newRow("order and repetition mean nothing")
            << QStringLiteral("zzAz") << (aThenA + Draws{0, 2}) << QStringLiteral("ac")
            << Draws{4, 26, 4, 26, 4, 26};
    }
    void exclusions() {
        QFETCH(QString, exclusion);
        QFETCH(Draws, script);
        QFETCH(QString, expected);
        QFETCH(Draws, bounds);
        TPassSettings s = Settings(true, true, false, false);
        s.ExclusionChar = exclusion;
        s.PasswordLengthFixed = 2;
        s.Output = 1;
        TScriptedRandom source(script);
        QCOMPARE(Run(s, source), QStringList{expected});
        QCOMPARE(source.bounds, bounds);
        QVERIFY(source.AllUsed());
    }

    // A chosen class with every character excluded only costs passes.
    void fullyExcludedClassAddsNothing() {
        TPassSettings s = Settings(true, false, true, false);
        s.ExclusionChar = QStringLiteral("0123456789");
        s.PasswordLengthFixed = 1;
        s.Output = 1;
        // Digits 5 and 9 are drawn and rejected at two draws each, because the class is chosen and
        // its position is drawn before the exclusion is looked at. Class 0 with position 3 then
        // gives d.
        TScriptedRandom source({2, 5, 2, 9, 0, 3});
        QCOMPARE(Run(s, source), QStringList{QStringLiteral("d")});
        QCOMPARE(source.bounds, (Draws{4, 10, 4, 10, 4, 26}));
    }

    void onlySevenLeft() {
        TPassSettings s = Settings(false, false, true, false);
        s.ExclusionChar = QStringLiteral("012345689");
        s.PasswordLengthFixed = 16;
        s.Output = 5;
        // No fixed key is needed: with one usable character the result is the same whatever the
        // generator gives, and only the number of rejected passes differs.
        runtime::TChaChaRandom source;
        QCOMPARE(Run(s, source), QStringList(5, QString(16, QLatin1Char('7'))));
    }

    void hasUsableChars_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<bool>("usable");
        TPassSettings digits = Settings(false, false, true, false);
        QTest::newRow("digits, nothing excluded") << digits << true;
        digits.ExclusionChar = QStringLiteral("0123456789");
        QTest::newRow("digits, all excluded") << digits << false;
        // The same settings are changed from row to row, and each row stores a copy as it stands
        // at that moment. Reordering the rows would therefore change what they test.
        digits.Char1 = true;
        QTest::newRow("digits all excluded, lowercase free") << digits << true;
        digits.ExclusionChar += QString::fromUtf16(LowerChars.data(), LowerChars.size());
        QTest::newRow("digits and lowercase all excluded") << digits << false;
        digits.ExclusionChar.remove(QLatin1Char('q'));
        QTest::newRow("only q left") << digits << true;
        QTest::newRow("no class chosen") << Settings(false, false, false, false) << false;
    }
    void hasUsableChars() {
        QFETCH(TPassSettings, settings);
        QFETCH(bool, usable);
        QCOMPARE(HasUsableChars(settings), usable);
    }

    // A run that could never finish stops before drawing or appending.
    void refusesRunThatCannotFinish_data() {
        QTest::addColumn<TPassSettings>("settings");
        TPassSettings s = Settings(false, false, true, false);
        s.ExclusionChar = QStringLiteral("9876543210");
        QTest::newRow("fixed length") << s;
        // Changes to s carry over into the rows below, so the row with equal bounds is in range
        // mode as well. Its length can only be 1, which needs a character that does not exist.
        s.LengthKind = 1;
        QTest::newRow("range") << s;
        s.PasswordLengthStart = 1;
        s.PasswordLengthEnd = 1;
        QTest::newRow("range of equal bounds 1") << s;
        QTest::newRow("no class chosen") << Settings(false, false, false, false);
    }
    void refusesRunThatCannotFinish() {
        QFETCH(TPassSettings, settings);
        QStringList list{QStringLiteral("old")};
        TStringListDestination destination(list);
        // The fallback of 0 always names lowercase, which no row chooses. Were the check at the
        // start of the run lost, this test would loop forever rather than fail.
        TScriptedRandom source({}, 0);
        QVERIFY_THROWS_EXCEPTION(ENoUsableChars, CreatePasswords(settings, destination, source));
        QCOMPARE(list, QStringList{QStringLiteral("old")});
        QVERIFY(source.bounds.isEmpty());
    }

    // Under the every-class rule a password that lacks a chosen class is
    // drawn again, every character of it, at the length it drew.
    void everyClassRedrawsThePassword() {
        TPassSettings s = Settings(true, false, true, false);
        s.LengthKind = 1;
        s.PasswordLengthStart = 2;
        s.PasswordLengthEnd = 4;
        s.Output = 1;
        // Length 2; "ab" lacks a digit; then 7 and a.
        TScriptedRandom source({0, 0, 0, 0, 1, 2, 7, 0, 0});
        QCOMPARE(Run(s, source, EveryChosenClass(s)), QStringList{QStringLiteral("7a")});
        // The leading 2 is the length's bound, 4 - 2, and it appears once. The redraw starts at
        // the class draw and keeps the length; drawing a new one would favour longer passwords,
        // which meet the rule more often.
        QCOMPARE(source.bounds, (Draws{2, 4, 26, 4, 26, 4, 10, 4, 26}));
        QVERIFY(source.AllUsed());
    }

    // Settings under which no password could hold the rule are refused
    // before anything is drawn.
    void ruleThatCannotHold_data() {
        QTest::addColumn<TPassSettings>("settings");
        QTest::addColumn<QList<int>>("atLeast");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("charClass");
        using TKind = TRuleRefusal::TKind;
        TPassSettings s = Settings(true, false, true, false);
        s.ExclusionChar = QStringLiteral("0123456789");
        // The last two columns are the kind of refusal and the class it concerns: 2 for digits
        // here and 1 for uppercase below. Where the length is at fault the class is expected to be
        // 0.
        QTest::newRow("every digit left out")
            << s << QList<int>{1, 0, 1, 0} << int(TKind::ClassUnusable) << 2;
        QTest::newRow("a class not chosen")
            << Settings(true, false, true, false) << QList<int>{1, 1, 1, 0}
            << int(TKind::ClassNotChosen) << 1;
        s = Settings(true, true, true, true);
        s.PasswordLengthFixed = 3;
        QTest::newRow("three characters, four classes")
            << s << QList<int>{1, 1, 1, 1} << int(TKind::TooManyCharacters) << 0;
        s.PasswordLengthFixed = 8;
        // The minimums are added up before they are compared with the length: 7 + 2 = 9 does not
        // fit into 8, though each alone would.
        QTest::newRow("eight characters, nine asked for")
            << s << QList<int>{0, 0, 7, 2} << int(TKind::TooManyCharacters) << 0;
        s.LengthKind = 1;
        s.PasswordLengthStart = 2;
        s.PasswordLengthEnd = 10;
        // The shortest length decides. Lengths 2 to 9 are possible and most could hold four
        // classes, but a drawn 2 or 3 could never be finished.
        QTest::newRow("a range from two")
            << s << QList<int>{1, 1, 1, 1} << int(TKind::TooManyCharacters) << 0;
    }
    void ruleThatCannotHold() {
        QFETCH(TPassSettings, settings);
        QFETCH(QList<int>, atLeast);
        QFETCH(int, refusal);
        QFETCH(int, charClass);
        TClassRule rule;
        std::copy(atLeast.begin(), atLeast.end(), rule.atLeast.begin());
        // The reason is asked for first and the run is then tried with the same settings and rule,
        // so the explanation and the refusal are held to agree.
        const std::optional<TRuleRefusal> why = WhyRuleCannotHold(settings, rule);
        QVERIFY(why);
        QCOMPARE(int(why->kind), refusal);
        QCOMPARE(int(why->charClass), charClass);
        QStringList list{QStringLiteral("old")};
        TStringListDestination destination(list);
        TScriptedRandom source({}, 0);
        QVERIFY_THROWS_EXCEPTION(EClassRuleImpossible,
                                 CreatePasswords(settings, destination, source, rule));
        QCOMPARE(list, QStringList{QStringLiteral("old")});
        QVERIFY(source.bounds.isEmpty());
    }

    // 50000 passwords of 8 from all four classes: each holds every class,
    // and the classes turn up as often as the draw conditioned on the rule
    // has them (a chi-squared test with three degrees of freedom at 0.1%,
    // from a fixed key, so that it never fails by chance); with most of one
    // class left out too, where most draws are thrown away.
    void everyClassFollowsTheConditionedDraw_data() {
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<int>("lowercaseLeft");
        QTest::newRow("nothing left out") << QString() << 26;
        QTest::newRow("every lowercase letter but a left out")
            << QStringLiteral("bcdefghijklmnopqrstuvwxyz") << 1;
    }
    void everyClassFollowsTheConditionedDraw() {
        QFETCH(QString, excluded);
        QFETCH(int, lowercaseLeft);
        // The length is not set here; the check on each password's size below fails if the
        // settings start out with anything but 8.
        TPassSettings s = Settings(true, true, true, true);
        s.ExclusionChar = excluded;
        s.Output = 50000;
        // The remaining bytes of the key are zero. A changed key gives another sample, which could
        // exceed the bound by chance about once in a thousand.
        unsigned char key[runtime::TChaChaRandom::kKeyBytes] = {37};
        runtime::TChaChaRandom random(key);
        const QStringList list = Run(s, random, EveryChosenClass(s));
        QCOMPARE(list.size(), 50000);
        std::array<qint64, 4> seen{};
        for (const QString &password : list) {
            QCOMPARE(password.size(), 8);
            const std::array<qint64, 4> counts = ClassCounts(password);
            QVERIFY2(std::all_of(counts.begin(), counts.end(), [](qint64 n) { return n > 0; }),
                     qPrintable(password));
            for (std::size_t k = 0; k < 4; ++k)
                seen[k] += counts[k];
        }
        // A pass keeps a class's character in proportion to the share of
        // its characters left.
        const double weights[] = {lowercaseLeft / 26.0, 1, 1, 1};
        const double total = weights[0] + 3;
        const std::array<double, 4> shares = ConditionedShares(
            {weights[0] / total, weights[1] / total, weights[2] / total, weights[3] / total}, 8);
        double chiSquared = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The shares are per character, and the run has 8 * 50000 = 400000 of them. With
            // nothing left out the four classes are alike, so 100000 of each are expected.
            const double expected = shares[k] * 8 * 50000;
            chiSquared += (double(seen[k]) - expected) * (double(seen[k]) - expected) / expected;
        }
        QVERIFY2(chiSquared < 16.27, qPrintable(QString::number(chiSquared)));
    }

    // With no length above zero possible, such settings only make empty passwords.
    void emptyPasswordsNeedNoCharacters() {
        TPassSettings s = Settings(false, false, true, false);
        s.ExclusionChar = QStringLiteral("0123456789");
        s.LengthKind = 1;
        // The only length in this range is 0, so the run must not be refused for lacking
        // characters. Each password still draws its length, with a bound of 1.
        s.PasswordLengthStart = 0;
        s.PasswordLengthEnd = 1;
        s.Output = 2;
        TScriptedRandom source({0, 0});
        QCOMPARE(Run(s, source), QStringList(2, QString()));
        QCOMPARE(source.bounds, (Draws{1, 1}));
    }

    void destinationRefusalEndsTheRun() {
        TPassSettings s = Settings(true, false, false, false);
        s.PasswordLengthFixed = 1;
        s.Output = 5;
        // The exception has to come out of CreatePasswords unchanged, leaving the two accepted
        // passwords in place. Three passwords at two draws each make the six draws checked below.
        TRefusingDestination destination(3);
        TScriptedRandom source({}, 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CreatePasswords(s, destination, source));
        QCOMPARE(destination.entries, QStringList(2, QStringLiteral("a")));
        QCOMPARE(source.bounds.size(), 6); // the third password was made, then refused
    }

    // The real generator: every password has the requested length and uses
    // only chosen, non-excluded characters; a second run continues the stream.
    void realGeneratorRuns() {
        TPassSettings s = Settings(true, false, true, true);
        s.ExclusionChar = QStringLiteral("aeiou05!");
        s.PasswordLengthFixed = 32;
        s.Output = 200;
        const QStringList first = Run(s, runtime::ProcessRandom());
        const QStringList second = Run(s, runtime::ProcessRandom());
        QCOMPARE(first.size(), 200);
        // Both runs share the process's generator, so equal lists would mean that its stream had
        // started over. Two runs of 200 passwords of 32 characters do not match by chance in
        // practice.
        QVERIFY(first != second);
        const QString allowedClasses = QString::fromUtf16(LowerChars.data(), LowerChars.size()) +
                                       QString::fromUtf16(DigitChars.data(), DigitChars.size()) +
                                       QString::fromUtf16(SymbolChars.data(), SymbolChars.size());
        for (const QString &password : first + second) {
            QCOMPARE(password.size(), 32);
            for (QChar ch : password) {
                QVERIFY(allowedClasses.contains(ch));
                QVERIFY(!s.ExclusionChar.contains(ch));
            }
        }
    }

    void processGeneratorOverload() {
        TPassSettings s = Settings(false, true, false, false);
        s.LengthKind = 1;
        s.PasswordLengthStart = 8;
        s.PasswordLengthEnd = 128;
        s.Output = 2000;
        QStringList list;
        TStringListDestination destination(list);
        // Called without a source, so the run takes the generator by default. If 128 could be
        // drawn too, about 16 of the 2000 passwords would have that length, so an upper end
        // wrongly included would hardly go unseen.
        CreatePasswords(s, destination);
        QCOMPARE(list.size(), 2000);
        for (const QString &password : list)
            QVERIFY(password.size() >= 8 && password.size() <= 127);
    }
};

// The test needs no window system, so this main sets up only a core application. The moc output is
// included after it because a class with Q_OBJECT that is declared in a .cpp file must be visible
// to that output.
QTEST_GUILESS_MAIN(TestGenerator)
#include "test_generator.moc"
