#pragma once

#include <cstddef>

namespace runtime {

// Memory for secrets: kept out of swap (locked) where the process's limit on
// locked memory allows, and in huge pages where it is large and the system
// has them. Without the lock it works all the same.
struct TSecretMemory {
    char *bytes = nullptr;
    std::size_t size = 0;        // at least what was asked for
    std::size_t lockedBytes = 0; // 0 where it could not be locked
};

// Throws std::bad_alloc where no memory is left.
TSecretMemory AllocateSecretMemory(std::size_t bytes);
// Unlocks and frees it; the caller has wiped what it held.
void FreeSecretMemory(char *bytes, std::size_t lockedBytes);

} // namespace runtime
