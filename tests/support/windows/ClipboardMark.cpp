/*
 * Reads the marks through the Win32 clipboard: one format need only be present, the other two must
 * each hold a DWORD of 0.
 */
#include "support/ClipboardMark.h"

#include <windows.h>

#include <cstring>
#include <optional>

namespace {

// The value of a registered format that holds a DWORD, or none.
std::optional<DWORD> DwordFormat(const wchar_t *name) {
    // GetClipboardData works only while this process has the clipboard open, so callers stay
    // between OpenClipboard and CloseClipboard.
    const HANDLE data = GetClipboardData(RegisterClipboardFormatW(name));
    if (!data || GlobalSize(data) < sizeof(DWORD))
        return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, GlobalLock(data), sizeof value);
    GlobalUnlock(data);
    return value;
}

} // namespace

bool ClipboardCarriesSecretMark() {
    if (!OpenClipboard(nullptr))
        return false;
    const bool excluded = IsClipboardFormatAvailable(
        RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"));
    // A missing format yields nullopt, which never equals 0, so it counts as unmarked.
    const bool marked = excluded && DwordFormat(L"CanIncludeInClipboardHistory") == DWORD(0) &&
                        DwordFormat(L"CanUploadToCloudClipboard") == DWORD(0);
    CloseClipboard();
    return marked;
}
