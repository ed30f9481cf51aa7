#include "platform/Random.h"

#include "platform/Exception.h"

#include <sodium.h>

namespace platform {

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
    // Every served byte has been wiped; wiping what is left makes the buffer
    // all zero, so XOR-ing it with the keystream yields the stream itself.
    sodium_memzero(buffer_ + pos_, sizeof buffer_ - pos_);
    static constexpr unsigned char kNonce[kNonceBytes] = {};
    crypto_stream_chacha20_xor_ic(buffer_, buffer_, sizeof buffer_, kNonce, nextBlock_, key_);
    nextBlock_ += sizeof buffer_ / kChaChaBlock;
    pos_ = 0;
}

TChaChaRandom &ProcessRandom() {
    static TChaChaRandom generator;
    return generator;
}

} // namespace platform
