#include "runtime/Process.h"

#include "runtime/windows/User.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace runtime {

bool ProtectProcessMemory() {
    // No crash dialog, and crash reports without the heap, where the
    // passwords are.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // (WerSetFlags is kernel32's, looked up: the cross compiler's import
    // library and header lack it.)
    constexpr DWORD kWerFaultReportingFlagNoHeap = 1;
    using TWerSetFlags = HRESULT(WINAPI *)(DWORD);
    const auto werSetFlags = reinterpret_cast<TWerSetFlags>(reinterpret_cast<void *>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "WerSetFlags")));
    const bool noHeapInReports =
        werSetFlags && SUCCEEDED(werSetFlags(kWerFaultReportingFlagNoHeap));
    // Other processes of the user may wait for this one, ask its name and
    // end it, not read or write its memory: the process's DACL.
    const std::wstring user = windows::UserSidText();
    bool closed = false;
    if (!user.empty()) {
        // 0x101001: SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE.
        const std::wstring sddl = L"D:P(A;;0x101001;;;" + user + L")(A;;GA;;;SY)";
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                   &descriptor, nullptr)) {
            BOOL present = FALSE;
            BOOL defaulted = FALSE;
            PACL dacl = nullptr;
            closed =
                ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                ::SetSecurityInfo(::GetCurrentProcess(), SE_KERNEL_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
            ::LocalFree(descriptor);
        }
    }
    return noHeapInReports && closed;
}

void IgnoreWriteSignals() {
    // Windows has no signal for a closed pipe or a file size limit: a write
    // that meets one fails with an error.
}

} // namespace runtime
