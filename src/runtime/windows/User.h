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

// The owner of a file or folder, read from an open handle or by name (a
// name is followed where it is a link); Sid() is null where it could not be
// read or the file has none.
class TFileOwner {
public:
    explicit TFileOwner(HANDLE file);
    explicit TFileOwner(const std::wstring &path);
    ~TFileOwner();
    TFileOwner(const TFileOwner &) = delete;
    TFileOwner &operator=(const TFileOwner &) = delete;

    // Whether the security descriptor could be read at all.
    bool Read() const { return descriptor_ != nullptr; }
    PSID Sid() const { return sid_; }
    // Whether the owner is the user's (IsUsersOwner); false where unknown.
    bool IsUsers() const { return sid_ && IsUsersOwner(sid_); }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    PSID sid_ = nullptr;
};

// Tests make the user's identity unreadable, as a broken token would.
void SetUserUnreadableForTesting(bool unreadable);

} // namespace runtime::windows
