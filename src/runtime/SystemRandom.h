#pragma once

#include <cstddef>

namespace runtime {

// Fills `bytes` from the operating system's random source; where that fails,
// from libsodium's, which never fails. For names no other program may guess,
// not for the passwords, which come from the generator (Random.h).
void SystemRandomBytes(void *bytes, std::size_t size);

} // namespace runtime
