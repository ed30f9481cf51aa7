/*
 * Shows the text in Windows' own message box, with one OK button and the icon asked for, and
 * returns once the user has dismissed it.
 */
#include "toolkit/SystemMessageBox.h"

#include "toolkit/ApplicationTitle.h"
#include "toolkit/windows/NativeWindow.h"

#include <windows.h>

namespace toolkit {

void ShowSystemMessageBox(QWidget *owner, const QString &text, TMessageIcon icon) {
    UINT type = MB_OK | MB_APPLMODAL;
    switch (icon) {
    case TMessageIcon::Information:
        type |= MB_ICONINFORMATION;
        break;
    case TMessageIcon::Warning:
        type |= MB_ICONWARNING;
        break;
    case TMessageIcon::Error:
        type |= MB_ICONERROR;
        break;
    }
    // Named strings, so that the pointers from c_str() stay valid while the box is up.
    const std::wstring caption = ApplicationTitle().toStdWString();
    const std::wstring message = text.toStdWString();
    ::MessageBoxW(windows::NativeWindowOf(owner), message.c_str(), caption.c_str(), type);
}

} // namespace toolkit
