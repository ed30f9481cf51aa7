#include "toolkit/WebAddress.h"

#include "toolkit/windows/NativeWindow.h"

#include <shellapi.h>
#include <windows.h>

namespace toolkit {

void OpenWebAddress(QWidget *owner, const QUrl &address) {
    // Only a web address: anything else (a program, a file) the shell would
    // run or open.
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return;
    const std::wstring file = address.toString(QUrl::FullyEncoded).toStdWString();
    ::ShellExecuteW(windows::NativeWindowOf(owner), nullptr, file.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}

} // namespace toolkit
