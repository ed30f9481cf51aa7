#include "toolkit/Clipboard.h"

#include "runtime/Exception.h"
#include "toolkit/windows/ClipboardFailure.h"

#include <windows.h>

#include <cstring>

namespace toolkit {

namespace {

// A window of the program's own that owns what it puts on the clipboard
// (a clipboard opened for no window cannot be given data). Message-only:
// it is never shown.
HWND ClipboardOwner() {
    static const HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return owner;
}

// Another program may hold the clipboard open for a moment.
bool OpenClipboardForCopy() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::OpenClipboard(ClipboardOwner()))
            return true;
        ::Sleep(25);
    }
    return false;
}

windows::TClipboardFailure clipboardFailure = nullptr;

// Movable global memory holding `size` bytes from `data`, for the clipboard;
// null where it cannot be had.
HGLOBAL GlobalCopy(const void *data, SIZE_T size) {
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    void *bytes = ::GlobalLock(memory);
    if (!bytes) {
        ::GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, data, size);
    ::GlobalUnlock(memory);
    return memory;
}

// Hands `memory` to the clipboard under `format`; memory it does not take
// is wiped and freed.
bool Place(UINT format, HGLOBAL memory) {
    if (!memory)
        return false;
    const bool failed = clipboardFailure && clipboardFailure(format);
    if (!failed && ::SetClipboardData(format, memory))
        return true;
    if (void *bytes = ::GlobalLock(memory)) {
        ::SecureZeroMemory(bytes, ::GlobalSize(memory));
        ::GlobalUnlock(memory);
    }
    ::GlobalFree(memory);
    return false;
}

// A registered format that holds the DWORD `value`.
bool PlaceDword(const wchar_t *formatName, DWORD value) {
    const UINT format = ::RegisterClipboardFormatW(formatName);
    return format != 0 && Place(format, GlobalCopy(&value, sizeof value));
}

} // namespace

void windows::SetClipboardFailureForTesting(TClipboardFailure fail) {
    clipboardFailure = fail;
}

// Written through the system's clipboard calls, not Qt's: Qt 6.4 puts a
// format of our own on the clipboard under its MIME name, where Windows
// and clipboard managers look for the format's own name. Clipboard
// managers and monitors leave the text alone
// (ExcludeClipboardContentFromMonitorProcessing); Windows keeps it out of
// the clipboard history (Win+V) and off the cloud clipboard.
void CopySecretText(const QString &text, QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard)
        return; // Windows has no selection to copy to
    if (!OpenClipboardForCopy())
        throw runtime::Exception(QStringLiteral("クリップボードを開けません"));
    // The marks first: once the clipboard holds the text it is the system's,
    // and a failure after that would free it unwiped. Then the text with
    // its terminating zero, straight from the caller's copy.
    bool placed = ::EmptyClipboard() != 0;
    placed = placed && PlaceDword(L"ExcludeClipboardContentFromMonitorProcessing", 0) &&
             PlaceDword(L"CanIncludeInClipboardHistory", 0) &&
             PlaceDword(L"CanUploadToCloudClipboard", 0);
    placed = placed && Place(CF_UNICODETEXT,
                             GlobalCopy(text.utf16(), SIZE_T(text.size() + 1) * sizeof(char16_t)));
    if (!placed)
        ::EmptyClipboard(); // never the marks without the password, nor the reverse
    ::CloseClipboard();
    if (!placed)
        throw runtime::Exception(QStringLiteral("クリップボードにコピーできません"));
}

} // namespace toolkit
