#pragma once

#include "runtime/SecretMemory.h"

#include <cstddef>
#include <cstdint>

namespace runtime {

// A keyed hash of 128 bits (SipHash-2-4 with a 128-bit output, libsodium's
// crypto_shorthash_siphashx24): what a run may keep of a password to tell
// a repeat without keeping the password. Without the key a hash says
// nothing of the text, so the key lies in secret memory (locked where the
// limit allows) and is wiped with the hash.
struct THash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const THash128 &) const = default;
};

class TKeyedHash {
public:
    static constexpr std::size_t kKeyBytes = 16;

    // A key drawn from the operating system's entropy (libsodium's
    // randombytes_buf), never from a run's random source, so that a run
    // draws the same whether or not it hashes what it makes. Throws
    // Exception where libsodium cannot be initialised.
    TKeyedHash();
    // A given key, so that tests can know the hashes.
    explicit TKeyedHash(const unsigned char (&key)[kKeyBytes]);
    ~TKeyedHash();
    TKeyedHash(const TKeyedHash &) = delete;
    TKeyedHash &operator=(const TKeyedHash &) = delete;

    // The hash of `size` bytes: a single call of the function.
    THash128 Of(const void *bytes, std::size_t size) const;

private:
    TSecretMemory key_;
};

} // namespace runtime
