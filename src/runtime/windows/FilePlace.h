#pragma once
// Where a place's file really is on Windows, after the links (symbolic
// links, junctions: reparse points) that may be followed.

#include "runtime/FilePlace.h"
#include "runtime/windows/Handle.h"

#include <optional>
#include <string>

namespace runtime {

struct TFolder::TNative {
    windows::THandle handle; // held open: the folder cannot be renamed or removed
    std::wstring path;       // its long path
};

namespace windows {

// A place's file: its long path, and what is there. Where a link (a symbolic
// link, a junction) stands at the place's name, the file it names: that is
// the file written, in its own folder, and the link stays.
struct TTarget {
    std::wstring folder; // long path of the folder
    std::wstring path;   // long path of the file
    QByteArray name;     // the file's name in its folder (UTF-8)
    bool exists = false; // a regular file is there
    DWORD attributes = 0;
    FILETIME created{};
    DWORD links = 1;           // its names (hard links); see ReadNamesAndStreams
    bool namedStreams = false; // it carries streams besides its content
    bool throughLink = false;
};

// The place's file. None (EINVAL) for a name that names no file of its own
// (NameFault), and none where a link at its name may not be followed or
// names nothing, or something other than a regular file is there (a
// folder, a device).
std::optional<TTarget> Resolve(const TFilePlace &place);

// Reads how many names an existing target has, and whether it carries
// named streams (which a replacement would not keep): what only a writer
// needs to know.
void ReadNamesAndStreams(TTarget &target);

// Opens the place's regular file for reading; not valid for anything else.
THandle OpenForReading(const TFilePlace &place);
// What is left to read of an open file.
std::optional<QByteArray> ReadToEnd(HANDLE file);

} // namespace windows
} // namespace runtime
