#pragma once

#include "runtime/FilePlace.h"

#include <memory>

namespace runtime {

// One store at a time into a folder, among every copy of the program: a lock
// on the folder itself, which needs no right to write there and which the
// system releases when its holder ends, however it ends. Writers wait for it
// in the system's queue, in turn, at most `waitMs` milliseconds. A folder
// that cannot be opened has nothing to lock: the write itself then fails or
// not.
class TFolderLock {
public:
    TFolderLock(const TFilePlace &place, int waitMs);
    ~TFolderLock();
    TFolderLock(const TFolderLock &) = delete;
    TFolderLock &operator=(const TFolderLock &) = delete;

    bool Locked() const { return locked_; }

    struct TNative;

private:
    std::unique_ptr<TNative> native_;
    bool locked_ = false;
};

} // namespace runtime
