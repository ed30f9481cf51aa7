#include "runtime/ProgramFile.h"

#include "runtime/windows/Path.h"

#include <string>

#include <windows.h>

namespace runtime {

namespace {

TProgramFile FindProgramFile() {
    // The whole path, however long: the buffer grows until it holds it.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (size == 0)
            return {};
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        if (path.size() >= 32768 * 2)
            return {};
        path.resize(path.size() * 2);
    }
    // The program's own form: no "\\?\" in front, '/' between names.
    if (path.starts_with(LR"(\\?\UNC\)"))
        path = LR"(\\)" + path.substr(8);
    else if (path.starts_with(LR"(\\?\)"))
        path = path.substr(4);
    QByteArray bytes = windows::Utf8(path.c_str(), qsizetype(path.size()));
    bytes.replace('\\', '/');
    return {TFilePath::FromNativePath(bytes), bytes};
}

} // namespace

const TProgramFile &ProgramFile() {
    static const TProgramFile file = FindProgramFile();
    return file;
}

} // namespace runtime
