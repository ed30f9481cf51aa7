/*
 * Answers who owns a file and whether that owner counts as the current user. The process token is
 * queried at first use, and the copied SIDs stay in function statics, so a failed read is
 * remembered too. File owners are read afresh for each object, then compared with both the user's
 * SID and the token's default owner.
 */
#include "runtime/windows/User.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace runtime::windows {

namespace {

// A SID that the process's token holds under `kind`, copied out.
template <class TInfo, class Pick>
std::vector<BYTE> TokenSid(TOKEN_INFORMATION_CLASS kind, Pick pick) {
    std::vector<BYTE> bytes;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return bytes;
    // The first call only asks for the size, since the SID makes the structure's length variable.
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    if (size && ::GetTokenInformation(token, kind, info.data(), size, &size)) {
        const PSID sid = pick(*reinterpret_cast<TInfo *>(info.data()));
        // The SID lies inside info, so it is copied before that buffer goes.
        bytes.assign(static_cast<BYTE *>(sid), static_cast<BYTE *>(sid) + ::GetLengthSid(sid));
    }
    ::CloseHandle(token);
    return bytes;
}

bool userUnreadable = false;

PSID AsSid(const std::vector<BYTE> &bytes) {
    return bytes.empty() ? nullptr : PSID(const_cast<BYTE *>(bytes.data()));
}

} // namespace

PSID UserSid() {
    static const std::vector<BYTE> sid =
        TokenSid<TOKEN_USER>(TokenUser, [](const TOKEN_USER &info) { return info.User.Sid; });
    // The pointer leads into the static vector: callers must not free it. The test switch is
    // looked at on each call, after the cached read.
    return userUnreadable ? nullptr : AsSid(sid);
}

void SetUserUnreadableForTesting(bool unreadable) {
    userUnreadable = unreadable;
}

bool IsUsersOwner(PSID owner) {
    static const std::vector<BYTE> defaultOwner =
        TokenSid<TOKEN_OWNER>(TokenOwner, [](const TOKEN_OWNER &info) { return info.Owner; });
    const PSID user = UserSid();
    const PSID made = AsSid(defaultOwner);
    return (user && ::EqualSid(owner, user)) || (made && ::EqualSid(owner, made));
}

TFileOwner::TFileOwner(HANDLE file) {
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid_, nullptr, nullptr,
                          nullptr, &descriptor_) != ERROR_SUCCESS) {
        // sid_ points into the descriptor's memory, so both are cleared together and the
        // destructor frees only the descriptor.
        descriptor_ = nullptr;
        sid_ = nullptr;
    }
}

TFileOwner::TFileOwner(const std::wstring &path) {
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid_,
                                nullptr, nullptr, nullptr, &descriptor_) != ERROR_SUCCESS) {
        descriptor_ = nullptr;
        sid_ = nullptr;
    }
}

TFileOwner::~TFileOwner() {
    ::LocalFree(descriptor_);
}

std::wstring UserSidText() {
    const PSID sid = UserSid();
    wchar_t *text = nullptr;
    if (!sid || !::ConvertSidToStringSidW(sid, &text))
        return {};
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

} // namespace runtime::windows
