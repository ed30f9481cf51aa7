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

// A place's file: its long path, and what is there.
struct TTarget {
    std::wstring folder; // long path of the folder
    std::wstring path;   // long path of the file
    bool exists = false; // a regular file is there
    DWORD attributes = 0;
    bool throughLink = false;
};

// The place's file. None where a link at its name may not be followed, or
// something other than a regular file is there (a folder, a device).
std::optional<TTarget> Resolve(const TFilePlace &place);

// Opens the place's regular file for reading; not valid for anything else.
THandle OpenForReading(const TFilePlace &place);

} // namespace windows
} // namespace runtime
