#include "engine/BigUnsigned.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

TBigUnsigned::TBigUnsigned(std::uint64_t value) {
    for (; value != 0; value >>= 32)
        limbs_.push_back(std::uint32_t(value));
}

void TBigUnsigned::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0)
        limbs_.pop_back();
}

TBigUnsigned &TBigUnsigned::operator*=(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t &limb : limbs_) {
        carry += std::uint64_t(limb) * factor;
        limb = std::uint32_t(carry);
        carry >>= 32;
    }
    if (carry != 0)
        limbs_.push_back(std::uint32_t(carry));
    Trim();
    return *this;
}

TBigUnsigned &TBigUnsigned::operator*=(const TBigUnsigned &factor) {
    std::vector<std::uint32_t> product(limbs_.size() + factor.limbs_.size());
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < factor.limbs_.size(); ++j) {
            carry += std::uint64_t(limbs_[i]) * factor.limbs_[j] + product[i + j];
            product[i + j] = std::uint32_t(carry);
            carry >>= 32;
        }
        product[i + factor.limbs_.size()] = std::uint32_t(carry);
    }
    limbs_ = std::move(product);
    Trim();
    return *this;
}

TBigUnsigned &TBigUnsigned::DivideExactly(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        rest = (rest << 32) | limbs_[i];
        limbs_[i] = std::uint32_t(rest / divisor);
        rest %= divisor;
    }
    assert(rest == 0);
    Trim();
    return *this;
}

TBigUnsigned &TBigUnsigned::operator+=(std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::size_t i = 0; carry != 0; ++i) {
        if (i == limbs_.size())
            limbs_.push_back(0);
        carry += limbs_[i];
        limbs_[i] = std::uint32_t(carry);
        carry >>= 32;
    }
    return *this;
}

TBigUnsigned &TBigUnsigned::operator<<=(std::uint32_t bits) {
    if (limbs_.empty())
        return *this;
    const std::uint32_t shift = bits % 32;
    if (shift != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t &limb : limbs_) {
            const std::uint32_t next = limb >> (32 - shift);
            limb = (limb << shift) | carry;
            carry = next;
        }
        if (carry != 0)
            limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), bits / 32, 0);
    return *this;
}

std::strong_ordering operator<=>(const TBigUnsigned &a, const TBigUnsigned &b) {
    if (a.limbs_.size() != b.limbs_.size())
        return a.limbs_.size() <=> b.limbs_.size();
    return std::lexicographical_compare_three_way(a.limbs_.rbegin(), a.limbs_.rend(),
                                                  b.limbs_.rbegin(), b.limbs_.rend());
}

TBigUnsigned operator*(TBigUnsigned a, const TBigUnsigned &b) {
    a *= b;
    return a;
}
