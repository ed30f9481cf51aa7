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
    // over it in place: line breaks, so that the file reads as the new
    // content while it is longer.
    QByteArray filler = "\n";

    // A file of secrets in lines that end with `lineEnd` (a list of
    // passwords), padded with line ends where written over in place.
    static TWriteRules Private(QByteArrayView lineEnd) {
        return {0600, true, lineEnd.toByteArray()};
    }
};

// Gives a file its content, or creates it with it, a piece at a time (a list
// too long to be held whole): the pieces go to a temporary file as they
// come, and Commit replaces the target with it. Nothing is changed before
// Commit, and nothing at all when Write or Commit fails; a writer destroyed
// uncommitted leaves no trace.
//
// Where a temporary file can be made in the file's folder the replacement is
// atomic and durable: the temporary file is private (0600) from its
// creation, synced, then renamed over the target, and the folder synced;
// the target keeps its owner, group, mode (less group's and others' rights
// for a private file), its ACL and its other extended attributes (on
// Windows: its owner, DACL, attributes, creation time, encryption and
// compression), and a new file gets the rules' mode (less the umask). An
// existing file that the user may write is written directly instead where
// no temporary file can be made (a folder the user may not write), where
// the owner or the attributes cannot be kept, or where it has other names
// (hard links; not in a sticky folder that every user may write, where
// such a file is replaced) or, on Windows, named streams. A
// private file (a list) is written directly only where nobody else can have
// it open (the user's own, one name, no rights for others, no ACL): with
// other names it is replaced, and where it cannot be replaced the write
// fails. In place, the pieces are gathered first, the room for them is made
// (the file size limit checked against every size the file reaches), the
// old bytes are kept until the new ones are synced and put back, with the
// old mode, when anything fails, and signals that can be held back wait
// for the write. A shrinking file is written padded to its old size (with
// the rules' filler), synced and only then cut; a private file (lines of
// passwords) is written a few whole lines at a time, so that a kill leaves
// whole lines of the new and the old content, then cut. In a sticky folder
// that others may write, a file that is neither the user's nor the
// folder's owner's is never written (fs.protected_regular).
//
// A failure (no access, no room, a failed write or sync, something other
// than a regular file at the target, a link that may not be followed)
// leaves the target exactly as it was, with one exception that Damaged()
// reports: a direct write that failed part-way and whose old bytes could
// not be put back either. Temporary files that killed writes left in the
// target's own folder are removed: only the user's, of exactly the
// program's naming for that target, mode 0600, and in use by no write.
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
    // After a failure, the system's error number of its cause (ENOSPC, EACCES,
    // EISDIR, ...; EACCES for a link or a file of another user that the
    // rules refuse).
    int Error() const;

private:
    struct TState;
    std::unique_ptr<TState> d_;
};

// The one-piece case: TFileWriter(place, rules).Commit(content).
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

// Tests make every folder refuse a temporary file, to reach the write in
// place where the system gives them no folder that refuses one (wine).
void SetTemporaryFilesRefusedForTesting(bool refused);

} // namespace runtime
