#include "engine/UniqueDestination.h"

#include "runtime/Wipe.h"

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
    // A password's longest UTF-8 (128 characters of three bytes), and more.
    std::array<char, 512> utf8;
    std::size_t size = 0;
    bool fits = true;
    for (qsizetype i = 0; i < password.size() && fits; ++i) {
        char32_t c = password[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < password.size() &&
            QChar::isLowSurrogate(password[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), password[++i].unicode());
        const std::size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        fits = size + bytes <= utf8.size();
        if (!fits)
            break;
        if (bytes == 1) {
            utf8[size++] = char(c);
            continue;
        }
        const auto lead = std::array<unsigned, 5>{0, 0, 0xC0, 0xE0, 0xF0}[bytes];
        utf8[size++] = char(lead | (c >> (6 * (bytes - 1))));
        for (std::size_t k = bytes - 1; k-- > 0;)
            utf8[size++] = char(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    const bool fresh = fits ? Remember(utf8.data(), size)
                            : Remember(password.data(), std::size_t(password.size()) * 2);
    runtime::Wipe(utf8.data(), size);
    if (fresh)
        inner_.Append(password);
}
