/*
 * Computes 16-byte SipHash values under a key that both constructors copy into memory from
 * KeyMemory and the destructor wipes and releases.
 */
#include "runtime/KeyedHash.h"

#include "runtime/Exception.h"

#include <sodium.h>

#include <cstring>

namespace runtime {

namespace {

static_assert(TKeyedHash::kKeyBytes == crypto_shorthash_siphashx24_KEYBYTES);
static_assert(sizeof(THash128) == crypto_shorthash_siphashx24_BYTES);

TSecretMemory KeyMemory() {
    // sodium_init returns 1 when already initialised, so only negative results fail; running in
    // the member initialiser, it precedes randombytes_buf.
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("乱数生成器を初期化できません"));
    return AllocateSecretMemory(TKeyedHash::kKeyBytes);
}

} // namespace

TKeyedHash::TKeyedHash() : key_(KeyMemory()) {
    randombytes_buf(key_.bytes, kKeyBytes);
}

TKeyedHash::TKeyedHash(const unsigned char (&key)[kKeyBytes]) : key_(KeyMemory()) {
    std::memcpy(key_.bytes, key, kKeyBytes);
}

TKeyedHash::~TKeyedHash() {
    // The wipe must come before the release, while the bytes are still owned.
    sodium_memzero(key_.bytes, key_.size);
    FreeSecretMemory(key_.bytes, key_.lockedBytes);
}

THash128 TKeyedHash::Of(const void *bytes, std::size_t size) const {
    unsigned char out[crypto_shorthash_siphashx24_BYTES];
    crypto_shorthash_siphashx24(out, static_cast<const unsigned char *>(bytes), size,
                                reinterpret_cast<const unsigned char *>(key_.bytes));
    THash128 hash;
    // Digest bytes 0-7 fill low and 8-15 high, in native byte order.
    std::memcpy(&hash.low, out, sizeof hash.low);
    std::memcpy(&hash.high, out + sizeof hash.low, sizeof hash.high);
    return hash;
}

} // namespace runtime
