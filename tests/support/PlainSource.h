#pragma once

#include "runtime/Random.h"

#include <cstdint>
#include <memory>

// The program's generator seen only as a random source: a run from it
// draws through RandomBelow alone, one call a draw, where the generator
// itself would have its keystream read directly. Of a generator of its own,
// seeded by the system or from a key, or of one the test holds.
class TPlainSource final : public runtime::TRandomSource {
public:
    TPlainSource() : own_(std::make_unique<runtime::TChaChaRandom>()), random_(*own_) {}
    explicit TPlainSource(const unsigned char (&key)[runtime::TChaChaRandom::kKeyBytes])
        : own_(std::make_unique<runtime::TChaChaRandom>(key)), random_(*own_) {}
    explicit TPlainSource(runtime::TChaChaRandom &random) : random_(random) {}

    std::uint32_t RandomBelow(std::uint32_t n) override { return random_.RandomBelow(n); }

private:
    std::unique_ptr<runtime::TChaChaRandom> own_;
    runtime::TChaChaRandom &random_;
};
