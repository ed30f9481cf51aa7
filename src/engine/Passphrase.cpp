#include "engine/Passphrase.h"

#include "engine/KeystreamDraws.h"
#include "engine/PasswordBuffer.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Copies `size` bytes; those of a word or a separator (mostly from 1 to 16)
// as one or two moves of a register's width each, which the compiler makes
// inline where memcpy's call would cost more than the copy.
inline char *CopyBytes(char *out, const char *from, std::size_t size) {
    if (size >= 8 && size <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = from[i];
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

// The frame of a run: passphrases until the destination holds `count`,
// each made in the run's one buffer, whose `Slack` bytes past the longest
// passphrase `word` and `separate` may write, of the words that `draw()`
// gives the indexes of, in order: `word(out, index)` writes a word at `out`
// and `separate(out)` the separator, each giving the end of what it put.
template <std::size_t Slack, class Draw, class Word, class Separate>
void Frame(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
           TPasswordDestination &destination, Draw &&draw, Word &&word, Separate &&separate) {
    const qsizetype passphrases = count - destination.Count();
    const qsizetype separators = qsizetype(settings.words - 1) * settings.separator.size();
    destination.Expect(
        passphrases, passphrases * (list.TextBytes() / list.Count() * settings.words + separators));
    const auto longest = std::size_t(LongestPassphrase(settings, list));
    TPasswordBuffer<char, Slack> buffer(longest);
    const TSlackSpan<char, Slack> room = buffer.First(longest);
    // Until the destination holds them, not for so many: one that drops a
    // repeat (TUniqueDestination) has the run draw again.
    while (destination.Count() < count) {
        char *out = word(room.data(), draw());
        for (std::int32_t w = 1; w < settings.words; ++w)
            out = word(separate(out), draw());
        destination.AppendUtf8(std::string_view(room.data(), std::size_t(out - room.data())));
    }
}

// The run with the draws of `draw`: where every word and the separator fit
// a slot, each of them is one write of a slot's 16 bytes (which may run 16
// past the passphrase), and otherwise a copy of its own bytes.
template <class Draw>
void MakePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                     TPasswordDestination &destination, Draw &&draw) {
    const QByteArrayView separator(settings.separator);
    if (const TWordSlot *table = list.Slots();
        table && std::size_t(separator.size()) <= TWordSlot::kMostBytes) {
        TWordSlot between{};
        std::memcpy(between.bytes, separator.data(), std::size_t(separator.size()));
        Frame<sizeof(TWordSlot)>(
            settings, list, count, destination, draw,
            [table](char *out, std::uint32_t index) {
                std::memcpy(out, &table[index], sizeof(TWordSlot));
                return out + table[index].size;
            },
            [&between, size = std::size_t(separator.size())](char *out) {
                std::memcpy(out, &between, sizeof(TWordSlot));
                return out + size;
            });
        runtime::Wipe(&between, sizeof between);
        return;
    }
    Frame<0>(
        settings, list, count, destination, draw,
        [&list](char *out, std::uint32_t index) {
            const QByteArrayView word = list.At(qsizetype(index));
            return CopyBytes(out, word.data(), std::size_t(word.size()));
        },
        [separator](char *out) {
            return CopyBytes(out, separator.data(), std::size_t(separator.size()));
        });
}

} // namespace

qsizetype LongestPassphrase(const TPassphraseSettings &settings, const TWordList &list) {
    return settings.words * list.LongestBytes() + (settings.words - 1) * settings.separator.size();
}

void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination, runtime::TRandomSource &source) {
    if (destination.Count() >= count)
        return;
    const auto words = std::uint32_t(list.Count());
    runtime::TChaChaRandom *keystream = source.Keystream();
    if (!keystream) {
        MakePassphrases(settings, list, count, destination,
                        [&source, words] { return source.RandomBelow(words); });
    } else if (words <= 0x100) {
        MakePassphrases(settings, list, count, destination, TKeystreamBelow<8>(*keystream, words));
    } else if (words <= 0x10000) {
        MakePassphrases(settings, list, count, destination, TKeystreamBelow<16>(*keystream, words));
    } else {
        MakePassphrases(settings, list, count, destination, TKeystreamBelow<32>(*keystream, words));
    }
}

void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination) {
    CreatePassphrases(settings, list, count, destination, runtime::ProcessRandom());
}

double PassphraseEntropyBits(const TPassphraseSettings &settings, const TWordList &list) {
    return double(settings.words) * std::log2(double(list.Count()));
}
