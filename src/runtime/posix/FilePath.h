#pragma once

// Where the file at a path really is, after the links that may be followed.

#include "runtime/FilePath.h"
#include "runtime/posix/Descriptor.h"

#include <QByteArray>

#include <sys/stat.h>

#include <optional>

namespace runtime {

struct TDirectory::TNative {
    posix::TFd fd;
};

namespace posix {

// A folder that other users may write and in which the sticky bit keeps
// them from each other's files: /tmp, a shared exchange folder.
bool IsSharedFolder(const struct stat &folder);

// The directory's descriptor for a file path: the one held open, or one opened now
// (for reading where the user may list it, otherwise only to look up
// names in). Not valid where it cannot be opened.
TFd OpenDirectory(const TFilePath &file);
TFd OpenDirectory(const char *path);

// The folder `path` names, walked a name at a time from `start` (a folder's
// descriptor, or AT_FDCWD; from the root where the path is absolute): every
// link on the way, in the folder part as at the end, is followed only as
// the rule below for a link at a file's name allows. Not valid where a
// name is missing, is no folder, or is a link the rule refuses (errno says
// which).
TFd WalkToDirectory(int start, const QByteArray &path);

// The file at a path: its directory (held open) and its name there, after the
// links at the name that may be followed. `exists` tells whether a regular
// file is there (`file` its status), `throughLink` whether a link led there.
struct TTarget {
    TFd directory;
    QByteArray name;
    struct stat directoryStatus {};
    struct stat file {};
    bool exists = false;
    bool throughLink = false;
};

// Follows the links at the path's name, each only where the kernel's rule
// allows it, up to the file (or the name where none is yet). None when a
// link may not be followed, names nothing, or something other than a
// regular file is there.
std::optional<TTarget> Resolve(const TFilePath &file);

// The regular file at the path, opened for reading (without waiting on a pipe
// put there since); not valid for anything else.
TFd OpenForReading(const TFilePath &file);
// What is left to read of an open file.
std::optional<QByteArray> ReadToEnd(int fd);

} // namespace posix

} // namespace runtime
