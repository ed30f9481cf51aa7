#include "generator.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every class character is printable ASCII, so the exclusion text matters
// only through its ASCII code units; a table of them gives the same answer
// as scanning the text for every candidate.
using TExcludedTable = std::array<bool, 128>;

TExcludedTable ExcludedAscii(const QString &exclusion) {
    TExcludedTable excluded{};
    for (const QChar ch : exclusion)
        if (ch.unicode() < excluded.size())
            excluded[ch.unicode()] = true;
    return excluded;
}

std::array<bool, 4> ChosenClasses(const TPassSettings &settings) {
    return {settings.Char1, settings.Char2, settings.Char3, settings.Char4};
}

bool IsRangeMode(const TPassSettings &settings) {
    return settings.LengthKind == 1;
}

// Whether some password of the run could have a length above zero.
bool MayNeedChars(const TPassSettings &settings) {
    if (!IsRangeMode(settings))
        return settings.PasswordLengthFixed > 0;
    const std::int32_t start = settings.PasswordLengthStart;
    const std::int32_t end = settings.PasswordLengthEnd;
    if (start == end)
        return start > 0;
    return std::int64_t(std::max(start, end)) - 1 > 0;
}

bool HasUsableChars(const std::array<bool, 4> &chosen, const TExcludedTable &excluded) {
    for (std::size_t c = 0; c < CharClasses.size(); ++c) {
        if (!chosen[c])
            continue;
        for (const char16_t ch : CharClasses[c])
            if (!excluded[ch])
                return true;
    }
    return false;
}

template <class Source>
void Run(const TPassSettings &settings, TPasswordDestination &destination, Source &source) {
    const qsizetype wanted = settings.Output;
    if (destination.Count() >= wanted)
        return;

    const std::array<bool, 4> chosen = ChosenClasses(settings);
    const TExcludedTable excluded = ExcludedAscii(settings.ExclusionChar);
    if (MayNeedChars(settings) && !HasUsableChars(chosen, excluded))
        throw ENoUsableChars();

    const bool range = IsRangeMode(settings);
    std::int32_t length = range ? 0 : settings.PasswordLengthFixed;
    std::u16string password; // the current password, reused for each one
    while (destination.Count() < wanted) {
        if (range)
            length = platform::RandomBetween(source, settings.PasswordLengthStart,
                                             settings.PasswordLengthEnd);
        password.resize(std::size_t(std::max(length, 0)));
        if (length > 0) {
            char16_t *out = password.data();
            for (std::int32_t filled = 0; filled < length;) {
                const std::uint32_t c = source.RandomBelow(4);
                if (!chosen[c])
                    continue;
                const std::u16string_view chars = CharClasses[c];
                const char16_t candidate = chars[source.RandomBelow(std::uint32_t(chars.size()))];
                if (excluded[candidate])
                    continue;
                out[filled++] = candidate;
            }
        }
        destination.Append(QStringView(password));
    }
}

} // namespace

ENoUsableChars::ENoUsableChars()
    : platform::Exception(QStringLiteral("パスワードに使える文字がありません")) {}

bool HasUsableChars(const TPassSettings &settings) {
    return HasUsableChars(ChosenClasses(settings), ExcludedAscii(settings.ExclusionChar));
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     platform::TRandomSource &source) {
    // The program's own generator is a final class: calling it directly lets
    // the compiler inline the draws of the inner loop.
    if (auto *chacha = dynamic_cast<platform::TChaChaRandom *>(&source))
        Run(settings, destination, *chacha);
    else
        Run(settings, destination, source);
}

void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination) {
    CreatePasswords(settings, destination, platform::ProcessRandom());
}
