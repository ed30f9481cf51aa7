#pragma once

#include "runtime/FilePath.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

namespace runtime {

// How a file is written.
struct TWriteRules {
    // The permission bits of a new file, less the umask.
    std::uint32_t newFileMode = 0666;
    // A file of secrets: a new one is the user's alone from its first byte,
    // and one written over loses its group's and others' permissions.
    bool privateFile = false;
    // What fills the room where new content shorter than the old is written
    // over it directly: line breaks, so that the file reads as the new
    // content while it is longer.
    QByteArray filler = "\n";

    // A file of secrets in lines that end with `lineEnd` (a list of
    // passwords), padded with line ends where written over directly.
    static TWriteRules Private(QByteArrayView lineEnd) {
        return {0600, true, lineEnd.toByteArray()};
    }
};

// TFileWriter: a file given its content whole, or not at all.
//
// Calling sequence: construct a writer with the file's path and the rules
// (TWriteRules); Write() the content a piece at a time (a list too long to
// be held whole), or give it whole to Commit(), which makes it the file's
// content; destroy the writer uncommitted to cancel, leaving no trace. A
// call that returns false is a failure: Damaged() and Error() tell what it
// left. Nothing changes before Commit, nor when Write or Commit fails.
//
// Replacement: where the file's directory takes a new file, the pieces go
// to a temporary file beside the target as they come, private (0600) from
// its creation; Commit syncs it, renames it over the target and syncs the
// directory, so the change is atomic and durable. The target keeps its
// owner, group, mode (less the group's and others' rights for a private
// file), ACL and other extended attributes (on Windows: owner, DACL,
// attributes, creation time, encryption, compression); a new file gets the
// rules' mode less the umask. Temporary files that killed writes left
// beside the target are removed: only the user's, of exactly the program's
// naming for that target, mode 0600, and in use by no write.
//
// Direct write: an existing file that the user may write is written over
// where it stands where no temporary file can be made (a folder the user
// may not write), where its owner or attributes cannot be kept, or where
// only that keeps what it is: other names (hard links; not in a sticky
// folder that every user may write, where such a file is replaced) or, on
// Windows, named streams. A private file (a list) is written directly only
// where nobody else can have it open (the user's own, one name, no rights
// for others, no ACL); with other names it is replaced. The pieces are
// gathered first and the room made (the file size limit checked against
// every size the file reaches); the old bytes are kept until the new ones
// are synced, and go back with the old mode when anything fails; signals
// that can be held back wait for the write. A private file is written a
// few whole lines at a time, so that a kill leaves whole lines of the new
// and the old content; other content shorter than the old is padded to the
// old size with the rules' filler; the file is synced and only then cut.
//
// Error handling: a failure (no access, no room, a failed write or sync,
// something other than a regular file at the target, a link that may not
// be followed) leaves the target exactly as it was, with one exception that
// Damaged() reports: a direct write that failed part-way and whose old
// bytes could not be put back either. Error() is the system's error number
// of the first failure's cause (ENOSPC, EACCES, EISDIR, ...), EACCES also
// for what the rules refuse: a link that may not be followed, a file that
// may be neither replaced nor written directly, and in a sticky folder that
// others may write a file neither the user's nor the folder's owner's
// (never written: fs.protected_regular).
class TFileWriter {
public:
    TFileWriter(const TFilePath &file, const TWriteRules &rules);
    ~TFileWriter();
    TFileWriter(const TFileWriter &) = delete;
    TFileWriter &operator=(const TFileWriter &) = delete;

    // False once anything failed.
    bool Write(QByteArrayView piece);
    // Writes `last` as the final piece and commits the file. A content
    // given whole (Commit alone) is written from where it lies.
    bool Commit(QByteArrayView last = {});
    // Whether a failed Commit left the file neither old nor new.
    bool Damaged() const;
    // After a failure, the system's error number of its cause.
    int Error() const;

private:
    struct TState;
    std::unique_ptr<TState> d_;
};

// The one-piece case: TFileWriter(file, rules).Commit(content).
bool WriteFileContent(const TFilePath &file, QByteArrayView content, const TWriteRules &rules);
// The same for a file given by its path.
bool WriteFileContent(const QString &path, QByteArrayView content, const TWriteRules &rules = {});

// Tests replace the system's sync of a file to see a failing sync through.
using TSyncFunction = int (*)(int fd);
void SetSyncForTesting(TSyncFunction sync);

// Tests see each step of a direct write (its name, before the system call
// it stands for), so that they can fail or end the process there.
using TStepFunction = void (*)(const char *step);
void SetDirectWriteStepForTesting(TStepFunction step);

// Tests make every folder refuse a temporary file, to reach the direct
// write where the system gives them no folder that refuses one (wine).
void SetTemporaryFilesRefusedForTesting(bool refused);

} // namespace runtime
