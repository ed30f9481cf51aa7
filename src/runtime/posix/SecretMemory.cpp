#include "runtime/SecretMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace runtime {

namespace {

// Large blocks lie in huge pages where the system has them: a list of
// 100 MB then costs fifty page faults instead of twenty-five thousand.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

TSecretMemory AllocateSecretMemory(std::size_t bytes) {
    const bool huge = bytes >= 2 * kHugePage;
    const std::size_t alignment = huge ? kHugePage : alignof(std::max_align_t);
    TSecretMemory memory;
    memory.size = (bytes + alignment - 1) / alignment * alignment;
    memory.bytes = static_cast<char *>(std::aligned_alloc(alignment, memory.size));
    if (!memory.bytes)
        throw std::bad_alloc();
    if (huge)
        ::madvise(memory.bytes, memory.size, MADV_HUGEPAGE); // only advice: fine if refused
    if (::mlock(memory.bytes, memory.size) == 0)
        memory.lockedBytes = memory.size;
    return memory;
}

void FreeSecretMemory(char *bytes, std::size_t lockedBytes) {
    if (lockedBytes > 0)
        ::munlock(bytes, lockedBytes);
    std::free(bytes);
}

} // namespace runtime
