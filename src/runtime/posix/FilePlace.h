#pragma once

// Where a place's file really is, after the links that may be followed.

#include "runtime/FilePlace.h"
#include "runtime/posix/Descriptor.h"

#include <QByteArray>

#include <sys/stat.h>

#include <optional>

namespace runtime {

struct TFolder::TNative {
    posix::TFd fd;
};

namespace posix {

// A folder that other users may write and in which the sticky bit keeps
// them from each other's files: /tmp, a shared exchange folder.
bool IsSharedFolder(const struct stat &folder);

// The folder's descriptor for a place: the one held open, or one opened now
// (for reading where the user may list it, otherwise only as a place to
// look up names in). Not valid where it cannot be opened.
TFd OpenFolder(const TFilePlace &place);
TFd OpenFolder(const char *path);

// The folder `path` names, walked a name at a time from `start` (a folder's
// descriptor, or AT_FDCWD; from the root where the path is absolute): every
// link on the way, in the folder part as at the end, is followed only as
// the rule below for a link at a file's name allows. Not valid where a
// name is missing, is no folder, or is a link the rule refuses (errno says
// which).
TFd WalkToFolder(int start, const QByteArray &path);

// A place's file: its folder (held open) and its name there, after the
// links at the name that may be followed. `exists` tells whether a regular
// file is there (`file` its status), `throughLink` whether a link led there.
struct TTarget {
    TFd folder;
    QByteArray name;
    struct stat folderStatus {};
    struct stat file {};
    bool exists = false;
    bool throughLink = false;
};

// Follows the links at the place's name, each only where the kernel's rule
// allows it, up to the file (or the name where none is yet). None when a
// link may not be followed, names nothing, or something other than a
// regular file is there.
std::optional<TTarget> Resolve(const TFilePlace &place);

// The place's regular file opened for reading (without waiting on a pipe
// put there since); not valid for anything else.
TFd OpenForReading(const TFilePlace &place);
// What is left to read of an open file.
std::optional<QByteArray> ReadToEnd(int fd);

} // namespace posix

} // namespace runtime
