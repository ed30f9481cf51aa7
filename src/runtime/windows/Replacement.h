#pragma once
// The temporary file that replaces a target, as Windows makes it (the
// contract and its states: runtime/Replacement.h): hidden while it is
// unfinished, opened for this writer alone (no other process can open it
// while it is written), with the target's owner, DACL, encryption and
// compression from the start (or, for a private file, the user's own
// DACL), flushed, given the target's attributes and creation time, then
// renamed over the target through its own handle. One that is cancelled
// is removed through that handle.

#include "runtime/FileWriter.h"
#include "runtime/Replacement.h"
#include "runtime/windows/FilePath.h"
#include "runtime/windows/Handle.h"

namespace runtime::windows {

// Removes the temporary files of the target that killed writes left in its
// folder (see runtime/TemporaryName.h): the user's, still hidden, stale,
// and open in no running write.
void RemoveStaleTemporaries(const TTarget &target);

class TReplacement {
public:
    TReplacement() = default;
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    TBegin Begin(const TTarget &target, const TWriteRules &rules);
    bool Write(QByteArrayView piece);
    bool Commit(const TTarget &target);
    void Cancel();

private:
    // Gives the new file what the existing target is that a write of new
    // content keeps (see TFileWriter): its owner and DACL, or for a private
    // file the user's own, its encryption and compression. False where any
    // of it cannot be had.
    bool KeepWhatTheTargetIs(const TTarget &target);

    THandle file_;
    qint64 written_ = 0;
    bool privateFile_ = false;
};
static_assert(CReplacement<TReplacement, TTarget>);

// Renames the open `file` (opened with DELETE access) to `path` in its own
// folder, replacing a file there. Where the system allows it, even a target
// that other programs hold open with delete sharing is replaced (POSIX
// semantics, Windows 10 1607 and later on NTFS); a target held without it is
// waited for a little.
bool RenameOver(HANDLE file, const std::wstring &path);

} // namespace runtime::windows
