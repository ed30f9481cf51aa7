#include "engine/Passphrase.h"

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

// The draws below `n` of the program's generator read from its keystream
// through a pointer of the reader's own: the raw words that RandomBelow(n)
// takes (of `Bits` bits, little-endian, the bytes too few for one at a
// block's end skipped), mapped as UniformBelow maps them, so the same
// draws: a raw word whose low part falls below UniformBelow's threshold is
// drawn again, the threshold worked out once for the run.
// What it read of the last block is wiped when it ends, however the run
// ends; the blocks before are overwritten by their next.
template <unsigned Bits> class TKeystreamDraws {
public:
    TKeystreamDraws(runtime::TChaChaRandom &random, std::uint32_t n)
        : random_(random), n_(n), threshold_(((std::uint64_t(1) << Bits) - n) % n),
          next_(random.Next()) {}
    ~TKeystreamDraws() {
        random_.Consume(next_);
        random_.WipeConsumed();
    }
    TKeystreamDraws(const TKeystreamDraws &) = delete;
    TKeystreamDraws &operator=(const TKeystreamDraws &) = delete;

    std::uint32_t operator()() {
        constexpr std::uint64_t kWords = std::uint64_t(1) << Bits;
        std::uint64_t product = std::uint64_t(Word()) * n_;
        while ((product & (kWords - 1)) < threshold_)
            product = std::uint64_t(Word()) * n_;
        return std::uint32_t(product >> Bits);
    }

private:
    static constexpr std::size_t kBytes = Bits / 8;

    std::uint32_t Word() {
        if (std::size_t(random_.End() - next_) < kBytes)
            next_ = random_.NextBlock();
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < kBytes; ++i)
            value |= std::uint32_t(next_[i]) << (8 * i);
        next_ += kBytes;
        return value;
    }

    runtime::TChaChaRandom &random_;
    const std::uint32_t n_;
    const std::uint64_t threshold_;
    const unsigned char *next_;
};

template <unsigned Bits>
void RunKeystream(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                  TPasswordDestination &destination, runtime::TChaChaRandom &random) {
    TKeystreamDraws<Bits> draws(random, std::uint32_t(list.Count()));
    MakePassphrases(settings, list, count, destination, draws);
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
    if (!keystream)
        MakePassphrases(settings, list, count, destination,
                        [&source, words] { return source.RandomBelow(words); });
    else if (words <= 0x100)
        RunKeystream<8>(settings, list, count, destination, *keystream);
    else if (words <= 0x10000)
        RunKeystream<16>(settings, list, count, destination, *keystream);
    else
        RunKeystream<32>(settings, list, count, destination, *keystream);
}

void CreatePassphrases(const TPassphraseSettings &settings, const TWordList &list, qsizetype count,
                       TPasswordDestination &destination) {
    CreatePassphrases(settings, list, count, destination, runtime::ProcessRandom());
}

double PassphraseEntropyBits(const TPassphraseSettings &settings, const TWordList &list) {
    return double(settings.words) * std::log2(double(list.Count()));
}
