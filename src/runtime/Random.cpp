#include "runtime/Random.h"

#include "runtime/Exception.h"

#include <sodium.h>

namespace runtime {

namespace {

// Deeper than the cipher's frames go: about 1.6 KiB measured with libsodium's
// AVX2 ChaCha20.
constexpr std::size_t kStackWipeBytes = 4096;

void InitSodium() {
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("乱数生成器を初期化できません"));
}

} // namespace

TChaChaRandom::TChaChaRandom() {
    InitSodium();
    randombytes_buf(key_, sizeof key_);
}

TChaChaRandom::TChaChaRandom(const unsigned char (&key)[kKeyBytes]) {
    InitSodium();
    std::memcpy(key_, key, sizeof key_);
}

TChaChaRandom::~TChaChaRandom() {
    sodium_memzero(key_, sizeof key_);
    sodium_memzero(buffer_, sizeof buffer_);
}

void MakeKeystreamBlock(unsigned char *block, unsigned char *key) {
    // Each key makes one block only, so the nonce and the counter can stay
    // zero.
    static constexpr unsigned char kNonce[crypto_stream_chacha20_NONCEBYTES] = {};
    static_assert(TChaChaRandom::kKeyBytes == crypto_stream_chacha20_KEYBYTES);
    crypto_stream_chacha20(block, TChaChaRandom::kBufferBytes, kNonce, key);
    std::memcpy(key, block, TChaChaRandom::kKeyBytes);
    sodium_memzero(block, TChaChaRandom::kKeyBytes);
    // What the cipher left of the block and the key in its stack frames
    // (its own spills; the program is linked with immediate binding, so no
    // lazy symbol lookup saves registers there).
    sodium_stackzero(kStackWipeBytes);
}

void TChaChaRandom::Refill() {
    // The new block overwrites every byte of the one before, consumed or not.
    MakeKeystreamBlock(buffer_, key_);
    ++blocks_;
    pos_ = kKeyBytes;
}

TChaChaRandom &ProcessRandom() {
    static TChaChaRandom generator;
    return generator;
}

} // namespace runtime
