#include "runtime/ProgramArguments.h"

#include <windows.h>

#include <shellapi.h>

namespace runtime {

QList<QByteArray> ProgramArguments(int, char *[]) {
    // The C library's argv is in the ANSI code page, which may lack the
    // characters of a name: the wide command line has them all.
    QList<QByteArray> arguments;
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]).toUtf8();
    ::LocalFree(wide);
    return arguments;
}

} // namespace runtime
