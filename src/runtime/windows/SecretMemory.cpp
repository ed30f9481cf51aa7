#include "runtime/SecretMemory.h"

#include <algorithm>
#include <new>

#include <windows.h>

namespace runtime {

namespace {

// Lets the working set grow by `bytes`, which VirtualLock counts against.
bool GrowWorkingSet(std::size_t bytes) {
    SIZE_T least = 0;
    SIZE_T most = 0;
    if (!::GetProcessWorkingSetSize(::GetCurrentProcess(), &least, &most))
        return false;
    return ::SetProcessWorkingSetSize(::GetCurrentProcess(), least + bytes, most + bytes) != FALSE;
}

} // namespace

TSecretMemory AllocateSecretMemory(std::size_t bytes) {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t size = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
    void *memory = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory)
        throw std::bad_alloc();
    TSecretMemory secret{static_cast<char *>(memory), size, 0};
    // Out of the page file where the working set allows it.
    if (::VirtualLock(memory, size) || (GrowWorkingSet(size) && ::VirtualLock(memory, size)))
        secret.lockedBytes = size;
    return secret;
}

void FreeSecretMemory(char *bytes, std::size_t lockedBytes) {
    if (!bytes)
        return;
    if (lockedBytes)
        ::VirtualUnlock(bytes, lockedBytes);
    ::VirtualFree(bytes, 0, MEM_RELEASE);
}

} // namespace runtime
