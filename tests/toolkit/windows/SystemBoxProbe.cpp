#include "toolkit/SystemBoxProbe.h"

#include "toolkit/windows/NativeWindow.h"

#include <QByteArray>
#include <QTimer>

#include <utility>
#include <vector>

#include <windows.h>

namespace {

// A message box is a dialog (class "#32770") of this thread; its text is the
// static control 0xFFFF.
HWND OpenBox() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (IsWindowVisible(window) && wcscmp(className, L"#32770") == 0) {
                *reinterpret_cast<HWND *>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

QString WindowText(HWND window) {
    if (!window)
        return {};
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return QString::fromStdWString(text);
}

// The pixels of an icon, colour and mask, for comparing icons by look.
QByteArray IconPixels(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    QByteArray pixels;
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
        BITMAP header{};
        if (bitmap && GetObjectW(bitmap, sizeof header, &header) > 0) {
            QByteArray bits(qsizetype(header.bmWidthBytes) * header.bmHeight, '\0');
            bits.resize(GetBitmapBits(bitmap, LONG(bits.size()), bits.data()));
            pixels += bits;
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    return pixels;
}

// The box's visible controls of the window class `name` ("Button",
// "Static").
std::vector<HWND> ControlsOf(HWND box, const wchar_t *name) {
    struct TSearch {
        const wchar_t *name;
        std::vector<HWND> found;
    } search{name, {}};
    EnumChildWindows(
        box,
        [](HWND child, LPARAM out) -> BOOL {
            auto *s = reinterpret_cast<TSearch *>(out);
            wchar_t className[16] = {};
            GetClassNameW(child, className, 16);
            if (_wcsicmp(className, s->name) == 0 && IsWindowVisible(child))
                s->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The icon of the static control that shows one (its number differs
// between systems), by its look.
std::optional<toolkit::TMessageIcon> IconOf(HWND box) {
    QByteArray shown;
    for (const HWND control : ControlsOf(box, L"Static")) {
        if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            shown = IconPixels(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)));
    }
    if (shown.isEmpty())
        return std::nullopt;
    for (const auto &[id, icon] : {std::pair{IDI_INFORMATION, toolkit::TMessageIcon::Information},
                                   std::pair{IDI_WARNING, toolkit::TMessageIcon::Warning},
                                   std::pair{IDI_ERROR, toolkit::TMessageIcon::Error}}) {
        if (IconPixels(LoadIconW(nullptr, id)) == shown)
            return icon;
    }
    return std::nullopt;
}

} // namespace

// The box runs its own message loop, which still delivers the program's
// timers: the poll reads it from there and presses its button.
std::optional<TSeenBox> SeeSystemBox(QWidget *owner, const std::function<void()> &show) {
    std::optional<TSeenBox> seen;
    const HWND ownerWindow = toolkit::windows::NativeWindowOf(owner);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const HWND box = OpenBox();
        if (!box)
            return;
        poll.stop();
        TSeenBox b;
        b.caption = WindowText(box);
        b.text = WindowText(GetDlgItem(box, 0xFFFF));
        b.icon = IconOf(box);
        b.buttons = int(ControlsOf(box, L"Button").size());
        b.blocksOwner = !ownerWindow ||
                        (GetWindow(box, GW_OWNER) == ownerWindow && !IsWindowEnabled(ownerWindow));
        seen = b;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    poll.start(20);
    show();
    return seen;
}
