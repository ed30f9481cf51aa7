#include "runtime/windows/PrivateAccess.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace runtime::windows {

namespace {

// The user's SID as text ("S-1-5-21-…").
std::wstring UserSidText() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    std::wstring text;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string info(size, '\0');
    if (size && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
        wchar_t *sid = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(info.data())->User.Sid, &sid)) {
            text = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

} // namespace

TPrivateAccess::TPrivateAccess() {
    const std::wstring user = UserSidText();
    if (user.empty())
        return;
    // D:P — a protected DACL; (A;;FA;;;user) — full access for the user.
    const std::wstring sddl = L"D:P(A;;FA;;;" + user + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor_, nullptr))
        descriptor_ = nullptr;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

TPrivateAccess::~TPrivateAccess() {
    ::LocalFree(descriptor_);
}

bool TPrivateAccess::Apply(HANDLE file) const {
    if (!descriptor_)
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor_, &present, &dacl, &defaulted))
        return false;
    return ::SetSecurityInfo(file, SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

bool OpenToTheUserAlone(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                          nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool alone = dacl != nullptr; // a null DACL lets everyone in
    const std::wstring user = UserSidText();
    for (DWORD i = 0; alone && i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) {
            alone = false;
            break;
        }
        const auto *header = static_cast<ACE_HEADER *>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = &static_cast<ACCESS_ALLOWED_ACE *>(entry)->SidStart;
        wchar_t *text = nullptr;
        if (!::ConvertSidToStringSidW(sid, &text)) {
            alone = false;
            break;
        }
        alone = text == user || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
                ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return alone;
}

} // namespace runtime::windows
