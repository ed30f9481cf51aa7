#include "runtime/Random.h"

#include "runtime/Exception.h"

#include <sodium.h>

namespace runtime {

namespace {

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

void TChaChaRandom::Refill() {
    // The keystream XOR-ed onto zeros is the stream itself; it overwrites
    // every byte of the block before, served or not.
    static constexpr unsigned char kNonce[kNonceBytes] = {};
    alignas(64) static constexpr unsigned char kZeros[kBufferBytes] = {};
    crypto_stream_chacha20_xor_ic(buffer_, kZeros, sizeof buffer_, kNonce, nextBlock_, key_);
    nextBlock_ += sizeof buffer_ / kChaChaBlock;
    pos_ = 0;
}

TChaChaRandom &ProcessRandom() {
    static TChaChaRandom generator;
    return generator;
}

} // namespace runtime
