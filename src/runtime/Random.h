#pragma once
// The random source, from which every password is drawn.
//
// Calling sequence: a caller draws through a TRandomSource: RandomBelow(n)
// is uniform over 0 .. n-1 (n == 0 gives 0 and still consumes a draw), and
// RandomBetween() draws between two bounds. The program's source is
// ProcessRandom(), a TChaChaRandom seeded on its first use (the program
// touches it at start-up). Its words come from Take<1>(), Take<2>() and
// Take<4>(), the next bytes of the keystream as a little-endian number. A
// reader in a tight loop gets the generator from Keystream() and reads the
// block's bytes itself [Next(), End()), hands back with Consume() how far
// it read, goes on with NextBlock(), and wipes with WipeConsumed().
//
// Fast key erasure: the keystream is ChaCha20 made a block of kBufferBytes
// at a time under a key used for that block alone. The first kKeyBytes of
// every block become the key of the next, are never handed out, and
// overwrite the key the block was made with; the other kUsableBytes are
// the stream. So whatever the generator holds at any moment yields only the
// stream still to come, never the stream it has handed out. The first key
// is taken once from the operating system's entropy (libsodium).
//
// Wiping: every word that Take hands out is wiped from the buffer at once,
// and bytes too few for a request at the end of a block are wiped and
// skipped; what a bulk reader consumed stays until it wipes it or the next
// block overwrites the whole buffer. Each block's making leaves nothing of
// it on the stack, and key and buffer are wiped on destruction.
//
// Failures: constructing a generator throws Exception where libsodium
// cannot be initialised; drawing never fails.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace runtime {

// Reduces raw random words of `Bits` bits to a value uniform over 0 .. n-1
// with no bias (Lemire's multiply-and-reject method); n must not exceed
// 2^Bits. `next` yields raw words, each uniform over 0 .. 2^Bits - 1.
// n == 0 consumes one word and yields 0.
template <unsigned Bits, class NextWord>
[[gnu::always_inline]] inline std::uint32_t UniformBelow(std::uint32_t n, NextWord &&next) {
    static_assert(Bits == 8 || Bits == 16 || Bits == 32);
    constexpr std::uint64_t kWords = std::uint64_t(1) << Bits;

    std::uint64_t product = std::uint64_t(next()) * n;
    std::uint64_t low = product & (kWords - 1);
    if (low < n) {
        // Of the 2^Bits raw words, the (2^Bits mod n) ones whose low part
        // falls below this threshold would over-represent some results.
        const std::uint64_t threshold = (kWords - n) % n;
        while (low < threshold) {
            product = std::uint64_t(next()) * n;
            low = product & (kWords - 1);
        }
    }
    return std::uint32_t(product >> Bits);
}

class TChaChaRandom;

// A source of random draws.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;

    // A value uniform over 0 .. n-1; for n == 0 it yields 0 and still consumes
    // one value of the sequence.
    virtual std::uint32_t RandomBelow(std::uint32_t n) = 0;

    // The program's generator behind this source, whose keystream a reader
    // may read directly for the same draws (TChaChaRandom's bulk access);
    // none for any other source, which is drawn from through RandomBelow.
    virtual TChaChaRandom *Keystream() { return nullptr; }
};

// The smaller bound plus RandomBelow(|a - b|): uniform from the smaller bound
// up to, but not including, the larger one; a itself when a == b (one draw
// all the same).
template <class Source> std::int32_t RandomBetween(Source &source, std::int32_t a, std::int32_t b) {
    const std::int64_t low = a < b ? a : b;
    const std::int64_t span = a < b ? std::int64_t(b) - a : std::int64_t(a) - b;
    return std::int32_t(low + source.RandomBelow(std::uint32_t(span)));
}

// The program's generator: a ChaCha20 keystream with fast key erasure, its
// bytes consumed in order (see the top of this file).
class TChaChaRandom final : public TRandomSource {
public:
    static constexpr std::size_t kKeyBytes = 32;
    // The stream is made a block of this many bytes at a time...
    static constexpr std::size_t kBufferBytes = 4096;
    // ...of which this many are usable, after the next block's key.
    static constexpr std::size_t kUsableBytes = kBufferBytes - kKeyBytes;

    // Seeded from the operating system's entropy.
    TChaChaRandom();
    // The stream of a given first key, so that tests can check the stream
    // itself against the reference cipher.
    explicit TChaChaRandom(const unsigned char (&key)[kKeyBytes]);
    ~TChaChaRandom() override;
    TChaChaRandom(const TChaChaRandom &) = delete;
    TChaChaRandom &operator=(const TChaChaRandom &) = delete;

    // The next `Bytes` bytes of the stream as a little-endian number. Bytes
    // left at the end of the block that are too few for the request are
    // wiped and skipped.
    template <std::size_t Bytes> std::uint32_t Take() {
        static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4);
        if (kBufferBytes - pos_ < Bytes)
            Refill();
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < Bytes; ++i)
            value |= std::uint32_t(buffer_[pos_ + i]) << (8 * i);
        std::memset(buffer_ + pos_, 0, Bytes);
        pos_ += Bytes;
        return value;
    }

    // Bulk access for tight loops that draw single bytes: the caller reads
    // the bytes not yet consumed [Next(), End()) of the block's usable ones
    // [Begin(), End()) through a pointer of its own and hands back how far
    // it read with Consume(). What it read stays in the buffer until
    // NextBlock() overwrites the whole block with the next one (and gives
    // its start), or until WipeConsumed() when the caller is done. Draws
    // through Take() or RandomBelow() may come between, not while the
    // caller holds its own pointer.
    const unsigned char *Begin() const { return buffer_ + kKeyBytes; }
    const unsigned char *Next() const { return buffer_ + pos_; }
    const unsigned char *End() const { return buffer_ + kBufferBytes; }
    void Consume(const unsigned char *to) { pos_ = std::size_t(to - buffer_); }
    const unsigned char *NextBlock() {
        Refill();
        return Begin();
    }
    // Wipes every byte of the block that has been handed out.
    void WipeConsumed() { std::memset(buffer_ + kKeyBytes, 0, pos_ - kKeyBytes); }
    // A number that changes with every new block, so that a caller can
    // tell whether the block it worked on is still the one in the buffer.
    std::uint64_t Blocks() const { return blocks_; }

    TChaChaRandom *Keystream() override { return this; }

    // Small bounds, the common case, take a single byte per raw draw.
    std::uint32_t RandomBelow(std::uint32_t n) override {
        if (n <= 0x100)
            return UniformBelow<8>(n, [this] { return Take<1>(); });
        if (n <= 0x10000)
            return UniformBelow<16>(n, [this] { return Take<2>(); });
        return UniformBelow<32>(n, [this] { return Take<4>(); });
    }

private:
    void Refill();

    unsigned char key_[kKeyBytes];
    std::uint64_t blocks_ = 0;
    std::size_t pos_ = kBufferBytes;
    alignas(32) unsigned char buffer_[kBufferBytes] = {};
};

// Makes one block of the generator's stream in `block` (kBufferBytes) under
// `key`, and puts the next block's key in `key`: the block's first kKeyBytes,
// which are wiped from the block. Leaves nothing of the block on the stack.
void MakeKeystreamBlock(unsigned char *block, unsigned char *key);

// The process-wide generator, seeded on its first use. The program touches it
// once at start-up so that seeding happens there.
TChaChaRandom &ProcessRandom();

} // namespace runtime
