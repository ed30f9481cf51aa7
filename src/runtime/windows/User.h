#pragma once

#include <string>

#include <windows.h>

namespace runtime::windows {

// The user the process runs as, read once from its token: its SID (null
// where it cannot be read), and the same as text ("S-1-5-21-…"; empty then).
PSID UserSid();
std::wstring UserSidText();
// Whether `owner` is the user as an owner of files: the user, or the owner
// that the user's token gives what it makes (the administrators' group, for
// an elevated administrator).
bool IsUsersOwner(PSID owner);

// Tests make the user's identity unreadable, as a broken token would.
void SetUserUnreadableForTesting(bool unreadable);

} // namespace runtime::windows
