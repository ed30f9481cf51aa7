#pragma once

#include <string>

#include <windows.h>

namespace runtime::windows {

// The user the process runs as, read once from its token: its SID (null
// where it cannot be read), and the same as text ("S-1-5-21-…"; empty then).
PSID UserSid();
std::wstring UserSidText();

} // namespace runtime::windows
