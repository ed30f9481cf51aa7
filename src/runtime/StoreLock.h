#pragma once

#include "runtime/FilePlace.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace runtime {

// One store at a time into a file, among every copy of the program, and no
// reader of the program's in the middle of one. Where the file exists and
// the user may write it, the lock is a write lock on the file itself, which
// only a descriptor open for writing can take, so that a user who may only
// read the file or its folder can hold up no store. Where there is no file
// yet, or the user may not write it (it can only be replaced), it is a lock
// on the folder. A lock is checked, once held, to be on the file that the
// name still gives (a store that replaced the file while this one waited
// has left its lock on the old one). The system releases it when its holder
// ends, however it ends. Writers wait in the system's queue for at most
// `waitMs` milliseconds after the last store that ended meanwhile (a line of
// stores is waited through, up to ten times that in all); a lock that
// cannot be had in that time, or at all (a folder that cannot be opened for
// reading, a file system without locks), is not held, and nothing may then
// be written.
class TStoreLock {
public:
    TStoreLock(const TFilePlace &place, int waitMs);
    ~TStoreLock();
    TStoreLock(const TStoreLock &) = delete;
    TStoreLock &operator=(const TStoreLock &) = delete;

    bool Locked() const { return locked_; }

    struct TNative;

private:
    std::unique_ptr<TNative> native_;
    bool locked_ = false;
};

// ReadRegularFile, waiting first (at most `waitMs` milliseconds, then
// reading all the same) for a store of the program's that writes the file
// in place, so that what is read is the old content or the new, never a
// mix of both.
std::optional<QByteArray> ReadBetweenStores(const TFilePlace &place, int waitMs);

} // namespace runtime
