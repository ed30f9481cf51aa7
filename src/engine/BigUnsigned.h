#pragma once

// Whole numbers of any size, with only what exact comparisons of
// probabilities need: products, powers of two and comparison.

#include <compare>
#include <cstdint>
#include <vector>

class TBigUnsigned {
public:
    TBigUnsigned() = default;
    explicit TBigUnsigned(std::uint64_t value);

    TBigUnsigned &operator*=(std::uint32_t factor);
    TBigUnsigned &operator*=(const TBigUnsigned &factor);
    // Divides by a divisor that divides the number.
    TBigUnsigned &DivideExactly(std::uint32_t divisor);
    TBigUnsigned &operator+=(std::uint32_t term);
    TBigUnsigned &operator<<=(std::uint32_t bits);

    friend std::strong_ordering operator<=>(const TBigUnsigned &a, const TBigUnsigned &b);
    friend bool operator==(const TBigUnsigned &a, const TBigUnsigned &b) = default;

private:
    void Trim();

    // Least significant first, no zero at the top.
    std::vector<std::uint32_t> limbs_;
};

TBigUnsigned operator*(TBigUnsigned a, const TBigUnsigned &b);
