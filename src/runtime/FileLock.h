#pragma once

#include "runtime/FilePath.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace runtime {

// One write at a time into a file, among every copy of the program, and no
// reader of the program's in the middle of one. Where the file exists and
// the user may write it, the lock is a write lock on the file itself, which
// only a descriptor open for writing can take, so that a user who may only
// read the file or its folder can hold up no write. Where there is no file
// yet, or the user may not write it (it can only be replaced), it is a lock
// on the folder. A lock is checked, once held, to be on the file that the
// name still gives (a write that replaced the file while this one waited
// has left its lock on the old one). The system releases it when its holder
// ends, however it ends. Writers wait in the system's queue for at most
// `waitMs` milliseconds after the last write that ended meanwhile (a line of
// writes is waited through, up to ten times that in all); a lock that
// cannot be had in that time, or at all (a folder that cannot be opened for
// reading, a file system without locks), is not held, and nothing may then
// be written.
class TFileLock {
public:
    TFileLock(const TFilePath &file, int waitMs);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    bool Locked() const { return locked_; }

    struct TNative;

private:
    std::unique_ptr<TNative> native_;
    bool locked_ = false;
};

// ReadRegularFile, waiting first (at most `waitMs` milliseconds, then
// reading all the same) for a direct write of the program's to the file,
// so that what is read is the old content or the new, never a
// mix of both.
std::optional<QByteArray> ReadBetweenWrites(const TFilePath &file, int waitMs);

} // namespace runtime
