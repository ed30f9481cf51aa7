#pragma once

#include "runtime/UniqueHandle.h"

#include <windows.h>

namespace runtime::windows {

// Files and the like give INVALID_HANDLE_VALUE for none, other objects a
// null handle: neither is closed.
struct THandleTraits {
    using TNative = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

// A handle that this object owns.
using THandle = TUniqueHandle<THandleTraits>;

} // namespace runtime::windows
