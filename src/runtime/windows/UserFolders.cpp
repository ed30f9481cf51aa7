/*
 * Finds the folder for a program's settings under the user's roaming application data, makes
 * folders with their missing parents, and tells whether the running program lies in the folder
 * recorded for it in the machine's registry. The settings folder and the registry key spell the
 * program's name through the same helper, so a change there moves both. Finding the settings
 * folder does not create it.
 */
#include "runtime/UserFolders.h"

#include "runtime/ProgramFile.h"
#include "runtime/windows/Path.h"

#include <string>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace runtime {

namespace {

// The program's name as Windows names folders and keys: first letter
// capitalised.
QByteArray Capitalised(const QByteArray &program) {
    QByteArray name = program;
    if (!name.isEmpty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = char(name[0] - 'a' + 'A');
    return name;
}

// A folder's long form without a closing backslash, for comparing.
std::wstring Comparable(const QByteArray &folder) {
    std::wstring path = windows::LongPath(folder);
    while (path.size() > 7 && path.ends_with(L'\\'))
        path.pop_back();
    return path;
}

} // namespace

std::optional<QByteArray> UserSettingsFolder(const QByteArray &program) {
    PWSTR roaming = nullptr;
    const HRESULT found =
        ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &roaming);
    std::optional<QByteArray> folder;
    if (SUCCEEDED(found) && roaming && roaming[0]) {
        QByteArray path = windows::Utf8(roaming);
        path.replace('\\', '/');
        if (!path.endsWith('/'))
            path += '/';
        folder = path + Capitalised(program);
    }
    ::CoTaskMemFree(roaming);
    return folder;
}

bool MakeFolders(const QByteArray &nativePath) {
    const std::wstring path = windows::LongPath(nativePath);
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    if (::GetLastError() != ERROR_PATH_NOT_FOUND)
        return false;
    // The parent first, then this one again.
    QByteArray parent = nativePath;
    parent.replace('\\', '/');
    // Closing slashes go first: for C:/a/b/ the parent must be C:/a, not C:/a/b, which is the same
    // folder again.
    while (parent.endsWith('/'))
        parent.chop(1);
    const qsizetype slash = parent.lastIndexOf('/');
    // No slash, or only a leading one, leaves no parent to make and ends the recursion.
    if (slash <= 0 || !MakeFolders(parent.first(slash)))
        return false;
    return ::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool InstalledBySystemInstaller(const QByteArray &program) {
    const TProgramFile &self = ProgramFile();
    if (self.path.isEmpty())
        return false;
    const std::wstring key = L"Software\\" + windows::Wide(Capitalised(program));
    std::wstring recorded(32768, L'\0');
    // RegGetValueW takes the size in bytes, not characters.
    DWORD size = DWORD(recorded.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"InstallFolder", RRF_RT_REG_SZ, nullptr,
                       recorded.data(), &size) != ERROR_SUCCESS)
        return false;
    // The file name is cut off the end, so C:\Apps\x.exe gives C:\Apps\; Comparable then drops the
    // backslash, which the recorded folder may lack.
    const QByteArray folder = self.path.first(self.path.size() - self.file.name.size());
    const std::wstring own = Comparable(folder);
    const std::wstring installed = Comparable(windows::Utf8(recorded.c_str()));
    return !own.empty() && ::CompareStringOrdinal(own.c_str(), int(own.size()), installed.c_str(),
                                                  int(installed.size()), TRUE) == CSTR_EQUAL;
}

} // namespace runtime
