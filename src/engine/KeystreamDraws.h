#pragma once

// RandomBelow's draws from the program's generator read through a pointer
// of the reader's own, for runs that draw many: the same draws, without a
// call and a wipe per draw.

#include "runtime/Random.h"

#include <cstddef>
#include <cstdint>

// The raw words that RandomBelow takes (of 1, 2 or 4 bytes, little-endian,
// the bytes too few for one at a block's end skipped). Where it read to is
// handed back to the generator when it ends, and what it read of the last
// block is wiped then, however the run ends, unless a reader that ends
// after it wipes it (a run's reader of passes); the blocks before are
// overwritten by their next.
class TKeystreamReader {
public:
    enum class TAtEnd { Wipe, HandBack };
    explicit TKeystreamReader(runtime::TChaChaRandom &random, TAtEnd atEnd = TAtEnd::Wipe)
        : random_(random), atEnd_(atEnd), next_(random.Next()) {}
    ~TKeystreamReader() {
        random_.Consume(next_);
        if (atEnd_ == TAtEnd::Wipe)
            random_.WipeConsumed();
    }
    TKeystreamReader(const TKeystreamReader &) = delete;
    TKeystreamReader &operator=(const TKeystreamReader &) = delete;

protected:
    template <std::size_t Bytes> std::uint32_t Word() {
        if (std::size_t(random_.End() - next_) < Bytes)
            next_ = random_.NextBlock();
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < Bytes; ++i)
            value |= std::uint32_t(next_[i]) << (8 * i);
        next_ += Bytes;
        return value;
    }

private:
    runtime::TChaChaRandom &random_;
    const TAtEnd atEnd_;
    const unsigned char *next_;
};

// RandomBelow(n)'s draws for any bound: the width it takes for n, mapped
// as UniformBelow maps it.
class TKeystreamDraws final : public TKeystreamReader {
public:
    using TKeystreamReader::TKeystreamReader;

    std::uint32_t operator()(std::uint32_t n) {
        if (n <= 0x100)
            return runtime::UniformBelow<8>(n, [this] { return Word<1>(); });
        if (n <= 0x10000)
            return runtime::UniformBelow<16>(n, [this] { return Word<2>(); });
        return runtime::UniformBelow<32>(n, [this] { return Word<4>(); });
    }
};

// RandomBelow(n)'s draws below one bound over a whole run (a word list's
// words), with its threshold worked out once: `Bits` is the width
// RandomBelow takes for n. A raw word whose low part falls below the
// threshold is drawn again, as UniformBelow draws it.
template <unsigned Bits> class TKeystreamBelow final : public TKeystreamReader {
public:
    TKeystreamBelow(runtime::TChaChaRandom &random, std::uint32_t n)
        : TKeystreamReader(random), n_(n), threshold_(((std::uint64_t(1) << Bits) - n) % n) {}

    std::uint32_t operator()() {
        constexpr std::uint64_t kWords = std::uint64_t(1) << Bits;
        std::uint64_t product = std::uint64_t(Word<Bits / 8>()) * n_;
        while ((product & (kWords - 1)) < threshold_)
            product = std::uint64_t(Word<Bits / 8>()) * n_;
        return std::uint32_t(product >> Bits);
    }

private:
    const std::uint32_t n_;
    const std::uint64_t threshold_;
};
