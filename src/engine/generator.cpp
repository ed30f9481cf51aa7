#include "engine/generator.h"

#include "engine/ClassOdds.h"
#include "engine/CountedDraw.h"
#include "engine/PasswordBuffer.h"
#include "engine/passes/StreamPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>

namespace {

// Every class character is printable ASCII, so the exclusion text matters
// only through its ASCII code units; a table of them gives the same answer
// as scanning the text for every candidate.
TExcludedTable ExcludedAscii(const QString &exclusion) {
    TExcludedTable excluded{};
    for (const QChar ch : exclusion)
        if (ch.unicode() < excluded.size())
            excluded[ch.unicode()] = true;
    return excluded;
}

bool IsRangeMode(const TPassSettings &settings) {
    return settings.LengthKind == 1;
}

// Whether some password of the run could have a length above zero.
bool MayNeedChars(const TPassSettings &settings) {
    const TDrawnLengths lengths = DrawnLengths(settings);
    return lengths.first + lengths.count - 1 > 0;
}

bool HasUsableChars(const TChosenClasses &chosen, const TExcludedTable &excluded) {
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (!chosen[c])
            continue;
        for (const char16_t ch : CharClasses[c])
            if (!excluded[ch])
                return true;
    }
    return false;
}

// What a run works with, once it is known that it can finish: the chosen
// classes, the excluded characters, and the rule; the direct draw of the
// lengths whose drawn passwords seldom hold it. None when the destination
// holds the requested number already.
struct TRunChoices {
    TChosenClasses chosen;
    TExcludedTable excluded;
    TClassRule rule;
    std::optional<TCountedDraw> counted;
};

std::optional<TRunChoices> Prepare(const TPassSettings &settings,
                                   const TPasswordDestination &destination,
                                   const TClassRule &rule) {
    if (destination.Count() >= settings.Output)
        return std::nullopt;
    TRunChoices choices{ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar), rule, {}};
    if (MayNeedChars(settings) && !HasUsableChars(choices.chosen, choices.excluded))
        throw ENoUsableChars();
    if (!rule.IsDrawAlone()) {
        if (WhyRuleCannotHold(settings, rule))
            throw EClassRuleImpossible();
        choices.counted.emplace(settings, rule);
    }
    return choices;
}

// Whether the characters hold the rule; they are all class characters.
template <class Char> bool Holds(const Char *chars, std::size_t size, const TClassRule &rule) {
    TByClass<std::int32_t> counts{};
    for (std::size_t i = 0; i < size; ++i)
        ++counts[std::size_t(ClassOfAscii[std::size_t(std::make_unsigned_t<Char>(chars[i]))])];
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c] < rule.atLeast[c])
            return false;
    return true;
}

// The frame of a run: passwords until the destination holds the requested
// number, each of the fixed length or, in range mode, of a length drawn
// first. `fill(password)` makes its characters, and may write up to `Slack`
// characters past them; under a rule they are made again until they hold
// it, or for a length whose drawn passwords seldom hold it, drawn directly
// as the rule's conditioned draw (TCountedDraw). One buffer holds each
// password in turn.
template <class Char, std::size_t Slack, class Source, class Fill>
void MakePasswords(const TPassSettings &settings, TPasswordDestination &destination, Source &source,
                   const TRunChoices &choices, Fill &&fill) {
    const bool range = IsRangeMode(settings);
    std::int32_t length = range ? 0 : settings.PasswordLengthFixed;
    TPasswordBuffer<Char, Slack> buffer(std::size_t(LongestPassword(settings)));
    while (destination.Count() < settings.Output) {
        if (range)
            length = runtime::RandomBetween(source, settings.PasswordLengthStart,
                                            settings.PasswordLengthEnd);
        const TSlackSpan<Char, Slack> password = buffer.First(std::size_t(std::max(length, 0)));
        if (length > 0) {
            if (choices.counted && choices.counted->IsDirect(length)) {
                choices.counted->Draw(source, password.data(), length);
            } else {
                fill(password);
                while (choices.counted && !Holds(password.data(), password.size(), choices.rule))
                    fill(password);
            }
        }
        if constexpr (std::is_same_v<Char, char>)
            destination.AppendAscii(std::string_view(password.data(), password.size()));
        else
            destination.Append(QStringView(password.data(), qsizetype(password.size())));
    }
}

// The run as it is defined, for any source of draws: every draw goes through
// RandomBelow, in the order that defines the run.
template <class Source>
void Run(const TPassSettings &settings, TPasswordDestination &destination, Source &source,
         const TClassRule &rule) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination, rule);
    if (!choices)
        return;
    const TChosenClasses &chosen = choices->chosen;
    const TExcludedTable &excluded = choices->excluded;
    MakePasswords<char16_t, 0>(
        settings, destination, source, *choices, [&](TSlackSpan<char16_t, 0> password) {
            for (std::size_t filled = 0; filled < password.size();) {
                const std::uint32_t c = source.RandomBelow(4);
                if (!chosen[c])
                    continue;
                const std::u16string_view chars = CharClasses[c];
                const char16_t candidate = chars[source.RandomBelow(std::uint32_t(chars.size()))];
                if (excluded[candidate])
                    continue;
                password.data()[filled++] = candidate;
            }
        });
}

// About how many characters a run will make, for the destination's hint.
qsizetype ExpectedCharacters(const TPassSettings &settings, qsizetype passwords) {
    std::int64_t length = settings.PasswordLengthFixed;
    if (IsRangeMode(settings))
        length = (std::int64_t(settings.PasswordLengthStart) + settings.PasswordLengthEnd) / 2;
    return qsizetype(std::max<std::int64_t>(length, 0) * passwords);
}

// The same run with the program's own generator, whose keystream the
// characters are read from directly (passes/StreamPasses.h). Length draws go
// through RandomBelow, whose wider draws have rules of their own at the end
// of a block.
void RunChaCha(const TPassSettings &settings, TPasswordDestination &destination,
               runtime::TChaChaRandom &random, const TClassRule &rule) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination, rule);
    if (!choices)
        return;
    const qsizetype passwords = settings.Output - destination.Count();
    destination.Expect(passwords, ExpectedCharacters(settings, passwords));
    passes::TStreamPasses reader(random, choices->chosen, choices->excluded);
    MakePasswords<char, passes::TStreamPasses::kSlack>(
        settings, destination, random, *choices,
        [&](passes::TStreamPasses::TPassword password) { reader.Fill(password); });
}

} // namespace

ENoUsableChars::ENoUsableChars()
    : runtime::Exception(QStringLiteral("パスワードに使える文字がありません")) {}

EClassRuleImpossible::EClassRuleImpossible()
    : runtime::Exception(QStringLiteral("指定した文字数を含むパスワードは作れません")) {}

bool HasUsableChars(const TPassSettings &settings) {
    return HasUsableChars(ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar));
}

std::optional<TRunRefusal> WhyRunCannotStart(const TPassSettings &settings) {
    const TChosenClasses chosen = ChosenClasses(settings);
    if (std::none_of(chosen.begin(), chosen.end(), [](bool c) { return c; }))
        return TRunRefusal::NoClassChosen;
    if (!HasUsableChars(settings))
        return TRunRefusal::NoUsableChars;
    return std::nullopt;
}

QString RefusalMessage(TRunRefusal refusal) {
    switch (refusal) {
    case TRunRefusal::NoClassChosen:
        return QStringLiteral("パスワードに使う文字を選択してください。");
    case TRunRefusal::NoUsableChars:
        return QStringLiteral("パスワードに使える文字がありません。"
                              "パスワードに含めない文字を見直してください。");
    }
    return {};
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     runtime::TRandomSource &source, const TClassRule &rule) {
    if (runtime::TChaChaRandom *keystream = source.Keystream())
        RunChaCha(settings, destination, *keystream, rule);
    else
        Run(settings, destination, source, rule);
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     const TClassRule &rule) {
    CreatePasswords(settings, destination, runtime::ProcessRandom(), rule);
}
