#include "engine/Passphrase.h"

#include "engine/PasswordBuffer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The run for any source of draws: `Source` is the program's generator
// itself where the run has it, so that its draws are made inline.
template <class Source>
void Run(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
         TPasswordDestination &destination, Source &source) {
    if (destination.Count() >= count)
        return;
    const qsizetype passphrases = count - destination.Count();
    const qsizetype separators = qsizetype(settings.words - 1) * settings.separator.size();
    destination.Expect(
        passphrases, passphrases * (list.TextBytes() / list.Count() * settings.words + separators));
    const auto longest = std::size_t(LongestPassphrase(settings, list));
    TPasswordBuffer<char, 0> buffer(longest);
    const TSlackSpan<char, 0> room = buffer.First(longest);
    const QByteArrayView separator(settings.separator);
    const auto words = std::uint32_t(list.Count());
    while (destination.Count() < count) {
        char *out = room.data();
        for (std::int32_t w = 0; w < settings.words; ++w) {
            if (w > 0)
                out = std::copy(separator.begin(), separator.end(), out);
            const QByteArrayView word = list.At(qsizetype(source.RandomBelow(words)));
            out = std::copy(word.begin(), word.end(), out);
        }
        destination.AppendUtf8(std::string_view(room.data(), std::size_t(out - room.data())));
    }
}

} // namespace

qsizetype LongestPassphrase(const TPassphraseSettings &settings, const TWordList &list) {
    return settings.words * list.LongestBytes() + (settings.words - 1) * settings.separator.size();
}

void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination, runtime::TRandomSource &source) {
    if (runtime::TChaChaRandom *keystream = source.Keystream())
        Run(settings, list, count, destination, *keystream);
    else
        Run(settings, list, count, destination, source);
}

void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination) {
    CreatePassphrases(settings, list, count, destination, runtime::ProcessRandom());
}

double PassphraseEntropyBits(const TPassphraseSettings &settings, const TWordList &list) {
    return double(settings.words) * std::log2(double(list.Count()));
}
