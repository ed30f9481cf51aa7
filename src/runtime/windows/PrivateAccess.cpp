/*
 * Covers both sides of keeping a file to the user: a security descriptor built from SDDL text
 * around the user's SID, for creating files, and an entry-by-entry check of the DACL that an open
 * file already has.
 */
#include "runtime/windows/PrivateAccess.h"

#include "runtime/windows/User.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace runtime::windows {

TPrivateAccess::TPrivateAccess() {
    const std::wstring user = UserSidText();
    if (user.empty())
        return;
    // D:P — a protected DACL; (A;;FA;;;user) — full access for the user.
    const std::wstring sddl = L"D:P(A;;FA;;;" + user + L")";
    // On success the system allocates the descriptor and the destructor frees it. On failure it
    // stays null, which Attributes() passes on as null, so a caller can refuse to create the file.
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

bool OpenToTheUserAlone(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                          nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool alone = dacl != nullptr; // a null DACL lets everyone in
    const PSID user = UserSid();
    // One entry for a foreign SID ends the loop. A DACL with no entries leaves the answer true,
    // since it grants nobody access, unlike a null DACL.
    for (DWORD i = 0; alone && i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) {
            alone = false;
            break;
        }
        if (static_cast<ACE_HEADER *>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        // The SID lies inside the entry itself, beginning at SidStart, so it is valid only until
        // the descriptor is freed.
        const PSID sid = &static_cast<ACCESS_ALLOWED_ACE *>(entry)->SidStart;
        alone = (user && ::EqualSid(sid, user)) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
                ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
    }
    ::LocalFree(descriptor);
    return alone;
}

} // namespace runtime::windows
