#pragma once

// The temporary file that replaces a target, as this system makes it (the
// contract and its states: runtime/Replacement.h). What the states are here:
//  - unnamed: made with O_TMPFILE in the target's folder, private (0600)
//    from its creation; no other process can find it, and it is gone with
//    its descriptor, however the program ends;
//  - named: where the file system has no unnamed files, it is made as
//    ".sortena-unsaved-HHHHHHHHHHHHHHHH.NAME" (O_EXCL, not through a link),
//    private, and locked (flock) while this program writes it; an unnamed
//    one is given such a name just before it replaces the target;
//  - left over: a named one whose writer was killed: the user's, 0600,
//    unlocked;
//  - committed: synced, renamed over the target, the folder synced.

#include "runtime/FileWriter.h"
#include "runtime/Replacement.h"
#include "runtime/posix/Descriptor.h"
#include "runtime/posix/FilePath.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

namespace runtime::posix {

// Removes the temporary files of `name` that killed writes left in the
// folder: regular files of exactly the program's naming, the user's, mode
// 0600, older than a few seconds and locked by no running write.
void RemoveStaleTemporaries(int folder, const QByteArray &name);

// The mode a written file ends with.
mode_t FinalMode(const TTarget &target, const TWriteRules &rules);

// A replacement under way: the temporary file that becomes the target.
class TReplacement {
public:
    TReplacement() = default;
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    // Makes the temporary file, with the target's owner, group and
    // attributes (NotPossible where they cannot be kept).
    TBegin Begin(const TTarget &target, const TWriteRules &rules);
    bool Write(QByteArrayView piece);
    bool Commit(const TTarget &target);
    void Cancel();

private:
    int folder_ = -1; // the target's, owned by it
    TFd fd_;
    QByteArray name_; // empty while it has none
    mode_t mode_ = 0600;
    off_t written_ = 0;
};
static_assert(CReplacement<TReplacement, TTarget>);

} // namespace runtime::posix
