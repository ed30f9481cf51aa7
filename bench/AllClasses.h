#pragma once

#include "storage/settings.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The benchmarks' settings: all four classes, no exclusions, fixed length;
// the case's arguments are the count and the length.
inline TPassSettings AllClasses(const benchmark::State &state) {
    TPassSettings settings;
    settings.Char1 = settings.Char2 = settings.Char3 = settings.Char4 = true;
    settings.LengthKind = 0;
    settings.PasswordLengthFixed = std::int32_t(state.range(1));
    settings.Output = std::int32_t(state.range(0));
    return settings;
}
