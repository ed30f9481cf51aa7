#pragma once

// A list without repeats: a password destination in front of another that
// lets through only what it has not let through before, over as many
// lists as it is put in front of (a run's blocks, each cleared before the
// next). A repeat is dropped, so the run, which draws until its
// destination holds the count, draws again in its place.
//
// What the list is: each password is the run's draw conditioned on
// differing from every one before it, so a password x of probability p(x)
// comes after passwords whose probabilities add up to S with probability
// p(x) / (1 - S). Where every password of the settings is equally likely
// (one class, or classes of equal size, at one length; or passphrases), S
// is the same for every list, and the list is exactly the draw of the whole
// list conditioned on no two of its passwords being the same. Otherwise it
// is not: the two differ by a factor that depends on the passwords'
// probabilities and their order. For each password the factor 1 / (1 - S)
// is at most about 1 + n pmax (n passwords, pmax the largest password
// probability); for the whole list these multiply, to a factor between L
// and 1 / L with L = (1 - pmax)(1 - 2 pmax) ... (1 - (n - 1) pmax). The
// first password is always the plain draw, and the passwords drawn are the
// same as without this destination up to the first repeat.
//
// What it keeps of a password is a keyed hash of 128 bits (TKeyedHash,
// whose key comes from the system, lies in secret memory and is wiped),
// never the password, so nothing of one reaches memory that is freed. Two
// different passwords with the same hash (a chance of about n^2 / 2^129)
// would count as a repeat. The table of hashes is made once for the
// entries to come (open addressing, at most three quarters full) and the
// destination allocates nothing per password.

#include "engine/PasswordDestination.h"
#include "runtime/KeyedHash.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class TUniqueDestination final : public TPasswordDestination {
public:
    // In front of `inner`, for at most `entries` passwords in all; with a
    // key drawn from the system, or with the given hash (for tests).
    TUniqueDestination(TPasswordDestination &inner, qsizetype entries);
    TUniqueDestination(TPasswordDestination &inner, qsizetype entries,
                       std::unique_ptr<runtime::TKeyedHash> hash);

    // The inner destination's entries.
    qsizetype Count() const override { return inner_.Count(); }
    // The password where it is new, to the inner destination in the same
    // way; nothing for a repeat. Every password of one list goes the same
    // way (a run's do): a text through Append is hashed as its UTF-8, one
    // too long for the room on the stack as its UTF-16.
    void Append(QStringView password) override;
    void AppendAscii(std::string_view password) override;
    void AppendUtf8(std::string_view password) override;
    void Expect(qsizetype entries, qsizetype characters) override {
        inner_.Expect(entries, characters);
    }

    // The repeats dropped so far.
    std::int64_t Repeats() const { return repeats_; }
    // The bytes of its table.
    std::size_t TableBytes() const { return (mask_ + 1) * sizeof(runtime::THash128); }

private:
    // Whether the bytes are new, remembering them if so.
    bool Remember(const void *bytes, std::size_t size);

    TPasswordDestination &inner_;
    std::unique_ptr<runtime::TKeyedHash> hash_;
    std::unique_ptr<runtime::THash128[]> table_;
    std::size_t mask_ = 0;
    std::size_t held_ = 0;
    std::int64_t repeats_ = 0;
};
