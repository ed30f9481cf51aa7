#include "engine/UniqueDestination.h"

#include "runtime/Wipe.h"

#include <QStringEncoder>

#include <array>
#include <bit>
#include <stdexcept>

namespace {

// Room for the table's entries at most three quarters full: a power of
// two, so that the slot is the hash's low bits.
std::size_t Slots(qsizetype entries) {
    const auto n = std::size_t(entries > 0 ? entries : 1);
    return std::bit_ceil(n + n / 3 + 1);
}

// An empty slot holds zero; a hash of zero (a chance of 2^-128) is kept as
// one.
runtime::THash128 Stored(runtime::THash128 hash) {
    if (hash.low == 0 && hash.high == 0)
        hash.high = 1;
    return hash;
}

} // namespace

TUniqueDestination::TUniqueDestination(TPasswordDestination &inner, qsizetype entries)
    : TUniqueDestination(inner, entries, std::make_unique<runtime::TKeyedHash>()) {}

TUniqueDestination::TUniqueDestination(TPasswordDestination &inner, qsizetype entries,
                                       std::unique_ptr<runtime::TKeyedHash> hash)
    : inner_(inner), hash_(std::move(hash)),
      table_(std::make_unique<runtime::THash128[]>(Slots(entries))), mask_(Slots(entries) - 1) {}

bool TUniqueDestination::Remember(const void *bytes, std::size_t size) {
    const runtime::THash128 hash = Stored(hash_->Of(bytes, size));
    for (std::size_t slot = std::size_t(hash.low) & mask_;; slot = (slot + 1) & mask_) {
        runtime::THash128 &held = table_[slot];
        if (held == hash) {
            ++repeats_;
            return false;
        }
        if (held.low == 0 && held.high == 0) {
            // One slot always stays empty, so that a search ends.
            if (held_ + 1 > mask_)
                throw std::length_error("more passwords than the list without repeats holds");
            held = hash;
            ++held_;
            return true;
        }
    }
}

void TUniqueDestination::AppendAscii(std::string_view password) {
    if (Remember(password.data(), password.size()))
        inner_.AppendAscii(password);
}

void TUniqueDestination::AppendUtf8(std::string_view password) {
    if (Remember(password.data(), password.size()))
        inner_.AppendUtf8(password);
}

void TUniqueDestination::Append(QStringView password) {
    // As its UTF-8, as AppendAscii and AppendUtf8 take it, where that fits
    // the room on the stack (a password's longest is 128 characters).
    std::array<char, 512> utf8;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    bool fresh = false;
    if (encoder.requiredSpace(password.size()) <= qsizetype(utf8.size())) {
        const auto size = std::size_t(encoder.appendToBuffer(utf8.data(), password) - utf8.data());
        fresh = Remember(utf8.data(), size);
        runtime::Wipe(utf8.data(), size);
    } else {
        fresh = Remember(password.data(), std::size_t(password.size()) * 2);
    }
    if (fresh)
        inner_.Append(password);
}
