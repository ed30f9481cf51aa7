#pragma once
// Where the file at a path really is on Windows, after the links (symbolic
// links, junctions: reparse points) that may be followed.

#include "runtime/FilePath.h"
#include "runtime/windows/Handle.h"

#include <optional>
#include <string>

namespace runtime {

struct TDirectory::TNative {
    windows::THandle handle; // held open: the folder cannot be renamed or removed
    std::wstring path;       // its long path
};

namespace windows {

// The file at a path: its long path, and what is there. Where a link (a symbolic
// link, a junction) stands at the path's name, the file it names: that is
// the file written, in its own folder, and the link stays.
struct TTarget {
    std::wstring directory; // long path of the directory
    std::wstring path;      // long path of the file
    QByteArray name;        // the file's name in its folder (UTF-8)
    bool exists = false;    // a regular file is there
    DWORD attributes = 0;
    FILETIME created{};
    DWORD links = 1;           // its names (hard links); see ReadNamesAndStreams
    bool namedStreams = false; // it carries streams besides its content
    bool throughLink = false;
};

// The file at the path. None (EINVAL) for a name that names no file of its own
// (NameFault), and none where a link at its name may not be followed or
// names nothing, or something other than a regular file is there (a
// folder, a device).
std::optional<TTarget> Resolve(const TFilePath &filePath);

// Reads how many names an existing target has, and whether it carries
// named streams (which a replacement would not keep): what only a writer
// needs to know.
void ReadNamesAndStreams(TTarget &target);

// Opens the regular file at the path for reading; not valid for anything else.
THandle OpenForReading(const TFilePath &filePath);
// What is left to read of an open file.
std::optional<QByteArray> ReadToEnd(HANDLE file);

} // namespace windows
} // namespace runtime
