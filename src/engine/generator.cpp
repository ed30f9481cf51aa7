#include "engine/generator.h"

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

std::optional<std::size_t> UnusableChosenClass(const TChosenClasses &chosen,
                                               const TExcludedTable &excluded) {
    for (std::size_t c = 0; c < CharClasses.size(); ++c)
        if (chosen[c] && std::all_of(CharClasses[c].begin(), CharClasses[c].end(),
                                     [&](char16_t ch) { return excluded[ch]; }))
            return c;
    return std::nullopt;
}

// The classes that every password must hold, as bits by class number.
using TClassBits = unsigned;

// What a run works with, once it is known that it can finish: the chosen
// classes, the excluded characters, and the classes every password holds.
// None when the destination holds the requested number already.
struct TRunChoices {
    TChosenClasses chosen;
    TExcludedTable excluded;
    TClassBits wanted = 0;
};

std::optional<TRunChoices> Prepare(const TPassSettings &settings,
                                   const TPasswordDestination &destination, TClassRule rule) {
    if (destination.Count() >= settings.Output)
        return std::nullopt;
    TRunChoices choices{ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar)};
    if (MayNeedChars(settings) && !HasUsableChars(choices.chosen, choices.excluded))
        throw ENoUsableChars();
    if (rule == TClassRule::EveryClass) {
        int classes = 0;
        for (std::size_t c = 0; c < CharClasses.size(); ++c)
            if (choices.chosen[c]) {
                choices.wanted |= TClassBits(1) << c;
                ++classes;
            }
        if (UnusableChosenClass(choices.chosen, choices.excluded) ||
            DrawnLengths(settings).first < classes)
            throw EEveryClassImpossible();
    }
    return choices;
}

// Whether the characters hold every class of `wanted`; they are all class
// characters.
template <class Char> bool HoldsEvery(const Char *chars, std::size_t size, TClassBits wanted) {
    TClassBits seen = 0;
    for (std::size_t i = 0; i < size; ++i) {
        seen |= TClassBits(1) << ClassOfAscii[std::size_t(std::make_unsigned_t<Char>(chars[i]))];
        if ((seen & wanted) == wanted)
            return true;
    }
    return false;
}

// The frame of a run: passwords until the destination holds the requested
// number, each of the fixed length or, in range mode, of a length drawn
// first; `fill(password)` makes its characters, and may write up to `Slack`
// characters past them, again until they hold the `wanted` classes. One
// buffer holds each password in turn.
template <class Char, std::size_t Slack, class Source, class Fill>
void MakePasswords(const TPassSettings &settings, TPasswordDestination &destination, Source &source,
                   TClassBits wanted, Fill &&fill) {
    const bool range = IsRangeMode(settings);
    std::int32_t length = range ? 0 : settings.PasswordLengthFixed;
    TPasswordBuffer<Char, Slack> buffer(std::size_t(LongestPassword(settings)));
    while (destination.Count() < settings.Output) {
        if (range)
            length = runtime::RandomBetween(source, settings.PasswordLengthStart,
                                            settings.PasswordLengthEnd);
        const TSlackSpan<Char, Slack> password = buffer.First(std::size_t(std::max(length, 0)));
        if (length > 0) {
            fill(password);
            while (wanted != 0 && !HoldsEvery(password.data(), password.size(), wanted))
                fill(password);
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
         TClassRule rule) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination, rule);
    if (!choices)
        return;
    const TChosenClasses &chosen = choices->chosen;
    const TExcludedTable &excluded = choices->excluded;
    MakePasswords<char16_t, 0>(
        settings, destination, source, choices->wanted, [&](TSlackSpan<char16_t, 0> password) {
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
               runtime::TChaChaRandom &random, TClassRule rule) {
    const std::optional<TRunChoices> choices = Prepare(settings, destination, rule);
    if (!choices)
        return;
    const qsizetype passwords = settings.Output - destination.Count();
    destination.Expect(passwords, ExpectedCharacters(settings, passwords));
    passes::TStreamPasses reader(random, choices->chosen, choices->excluded);
    MakePasswords<char, passes::TStreamPasses::kSlack>(
        settings, destination, random, choices->wanted,
        [&](passes::TStreamPasses::TPassword password) { reader.Fill(password); });
}

} // namespace

ENoUsableChars::ENoUsableChars()
    : runtime::Exception(QStringLiteral("パスワードに使える文字がありません")) {}

EEveryClassImpossible::EEveryClassImpossible()
    : runtime::Exception(QStringLiteral("すべての文字種を含むパスワードは作れません")) {}

TDrawnLengths DrawnLengths(const TPassSettings &settings) {
    if (!IsRangeMode(settings))
        return {settings.PasswordLengthFixed, 1};
    const std::int32_t start = settings.PasswordLengthStart;
    const std::int32_t end = settings.PasswordLengthEnd;
    if (start == end)
        return {start, 1};
    return {std::min(start, end), std::abs(std::int64_t(start) - end)};
}

std::int32_t LongestPassword(const TPassSettings &settings) {
    const TDrawnLengths lengths = DrawnLengths(settings);
    return std::int32_t(std::max<std::int64_t>(lengths.first + lengths.count - 1, 0));
}

std::optional<std::size_t> UnusableChosenClass(const TPassSettings &settings) {
    return UnusableChosenClass(ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar));
}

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
                     runtime::TRandomSource &source, TClassRule rule) {
    if (runtime::TChaChaRandom *keystream = source.Keystream())
        RunChaCha(settings, destination, *keystream, rule);
    else
        Run(settings, destination, source, rule);
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     TClassRule rule) {
    CreatePasswords(settings, destination, runtime::ProcessRandom(), rule);
}
