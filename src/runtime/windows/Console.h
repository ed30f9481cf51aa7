#pragma once
// Whether a standard stream is a console, which takes and gives text as
// UTF-16 whatever its code page.

#include <windows.h>

namespace runtime::windows {

inline bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != FALSE;
}

} // namespace runtime::windows
