#pragma once
// Paths as the program holds them on Windows (UTF-8 bytes, '/' or '\'
// between names) and as the system's wide functions take them: absolute,
// with the "\\?\" prefix, so that no length limit and no name that the
// old DOS rules would change ("CON", a trailing dot) stands in the way.

#include "runtime/FilePath.h"
#include "runtime/TemporaryName.h"

#include <QByteArray>
#include <QString>

#include <string>

#include <windows.h>

namespace runtime::windows {

// A name in a folder is at most 255 UTF-16 units long.
constexpr TNameLimit kNameLimit{255, TNameLimit::TUnits::Utf16};

std::wstring Wide(const QByteArray &utf8);
QByteArray Utf8(const wchar_t *text, qsizetype length = -1);

// The long form of a path: absolute, backslashes, "\\?\" (or "\\?\UNC\"
// for a share) in front. Empty where the path cannot be made absolute.
std::wstring LongPath(const QByteArray &path);
// The file's long path; its directory's alone for an empty name.
std::wstring LongPath(const TFilePath &file);
// The long path of the file's directory.
std::wstring DirectoryPath(const TFilePath &file);

// The C library's error number for a Windows error code (ENOSPC for a full
// disk, EACCES for access denied or a sharing violation, ...).
int ErrnoOf(DWORD error);
// ErrnoOf(GetLastError()) into errno.
void SetErrnoFromLastError();

} // namespace runtime::windows
