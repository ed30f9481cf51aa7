#include "runtime/Wipe.h"

#include <sodium.h>

namespace runtime {

void Wipe(void *bytes, std::size_t size) {
    if (size > 0)
        sodium_memzero(bytes, size);
}

} // namespace runtime
