#include "runtime/windows/User.h"

#include <sddl.h>

#include <vector>

namespace runtime::windows {

PSID UserSid() {
    static const std::vector<BYTE> sid = [] {
        std::vector<BYTE> bytes;
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return bytes;
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> info(size);
        if (size && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
            const PSID user = reinterpret_cast<TOKEN_USER *>(info.data())->User.Sid;
            bytes.assign(static_cast<BYTE *>(user),
                         static_cast<BYTE *>(user) + ::GetLengthSid(user));
        }
        ::CloseHandle(token);
        return bytes;
    }();
    return sid.empty() ? nullptr : PSID(const_cast<BYTE *>(sid.data()));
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
