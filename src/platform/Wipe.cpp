/*
 * Zeroes memory through libsodium, whose clearing the optimizer does not drop.
 */
#include "platform/Wipe.h"

#include <sodium.h>

namespace platform {

void Wipe(void *bytes, std::size_t size) {
    if (size > 0)
        sodium_memzero(bytes, size);
}

} // namespace platform
