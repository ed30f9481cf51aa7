/*
 * Fills the buffer from Windows' preferred system generator, and from libsodium when that call
 * fails or the size exceeds a ULONG.
 */
#include "runtime/SystemRandom.h"

#include <sodium.h>

#include <windows.h>

#include <bcrypt.h>

namespace runtime {

void SystemRandomBytes(void *bytes, std::size_t size) {
    if (size <= ULONG(-1) &&
        BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), ULONG(size),
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return;
    ::randombytes_buf(bytes, size);
}

} // namespace runtime
