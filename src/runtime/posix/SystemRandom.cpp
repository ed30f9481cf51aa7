/*
 * Fills a buffer from the kernel, or wholly anew through libsodium when that fails or falls short.
 */
#include "runtime/SystemRandom.h"

#include <sodium.h>
#include <sys/random.h>

namespace runtime {

void SystemRandomBytes(void *bytes, std::size_t size) {
    if (getrandom(bytes, size, 0) == ssize_t(size))
        return;
    randombytes_buf(bytes, size);
}

} // namespace runtime
