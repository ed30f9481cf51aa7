#include "runtime/Process.h"

#include "runtime/windows/User.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace runtime {

namespace {

// DLLs are looked for in System32 alone, not in the program's folder (one
// the user writes, often Downloads): first thing, before any constructor of
// the program or of Qt, and so before the first of the system's DLLs that
// are loaded when first called (packaging/windows/delay-imports.cmake).
[[gnu::constructor(101)]] void SearchSystemFolderOnly() {
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Gives the process or thread `object` a protected DACL: `rights` for the
// user, everything for the system, waiting alone for the owner.
bool SetDacl(HANDLE object, const wchar_t *rights, const std::wstring &user) {
    const std::wstring sddl =
        L"D:P(A;;" + std::wstring(rights) + L";;;" + user + L")(A;;GA;;;SY)(A;;0x100000;;;OW)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    const bool set =
        ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
        ::SetSecurityInfo(object, SE_KERNEL_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

} // namespace

bool ProtectProcessMemory() {
    // No crash dialog and no report to Windows Error Reporting
    // (SEM_NOGPFAULTERRORBOX keeps a crash from reaching it), so no dump of
    // the heap, where the passwords are, leaves the machine.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Other processes of the user may wait for this one, ask its name and
    // end it, not read or write its memory: the process's DACL. The owner
    // of an object may always rewrite its DACL, unless an OWNER RIGHTS entry
    // says what the owner may do instead: here no more than wait. The
    // thread that protects the process (the main thread) gets the same, so
    // that nobody reads its registers or runs code through it; threads
    // made later keep the system's default DACL.
    const std::wstring user = windows::UserSidText();
    const bool closed = !user.empty() &&
                        // SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE
                        SetDacl(::GetCurrentProcess(), L"0x101001", user) &&
                        // SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION
                        SetDacl(::GetCurrentThread(), L"0x100800", user);
    return closed;
}

void IgnoreWriteSignals() {
    // Windows has no signal for a closed pipe or a file size limit: a write
    // that meets one fails with an error.
}

} // namespace runtime
