#pragma once
// The temporary file that replaces a target on Windows: made beside it as
// ".sortena-unsaved-HHHHHHHHHHHHHHHH.NAME" (a new name, never an existing
// file or link), hidden, opened for this writer alone (no other process can
// open it while it is written), flushed, then moved over the target in one
// step (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
// with the target's DACL and attributes, or for a private file with the
// user's own DACL. One that is given up is removed; one that a killed
// writer left is removed by the next write of the same target.

#include "runtime/FileWriter.h"
#include "runtime/windows/FilePlace.h"
#include "runtime/windows/Handle.h"

namespace runtime::windows {

// Removes the temporary files of the target that killed writes left in its
// folder: of exactly the program's naming, a few seconds old, and open in
// no running write.
void RemoveStaleTemporaries(const TTarget &target, const QByteArray &name);

enum class TBegin { Begun, Failed, NotPossible };

class TReplacement {
public:
    TReplacement() = default;
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    // NotPossible where the folder admits no new file (then an existing file
    // may be written in place).
    TBegin Begin(const TTarget &target, const QByteArray &name, const TWriteRules &rules);
    bool Write(QByteArrayView piece);
    // Flushed and moved over the target.
    bool Finish(const TTarget &target);
    // Removes the temporary file after a failure.
    void Discard();

private:
    THandle file_;
    std::wstring path_;
    qint64 written_ = 0;
    bool privateFile_ = false;
};

} // namespace runtime::windows
