#include "runtime/FileWriter.h"

#include "runtime/WriteState.h"
#include "runtime/posix/FilePlace.h"
#include "runtime/posix/InPlace.h"
#include "runtime/posix/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runtime {

struct TFileWriter::TState : TWriteState<posix::TReplacement> {
    std::optional<posix::TTarget> target;
    TWriteRules rules;
};

TFileWriter::TFileWriter(const TFilePlace &place, const TWriteRules &rules)
    : d_(std::make_unique<TState>()) {
    d_->rules = rules;
    d_->target = posix::Resolve(place);
    const std::optional<posix::TTarget> &target = d_->target;
    if (!target) {
        d_->Fail();
        return;
    }
    const int folder = target->folder.get();
    if (target->exists && ::faccessat(folder, target->name.constData(), W_OK, AT_EACCESS) != 0) {
        d_->Fail();
        return;
    }
    // In a shared folder, another user's file is not written, neither
    // replaced nor in place (the kernel's fs.protected_regular).
    if (target->exists && posix::IsSharedFolder(target->folderStatus) &&
        target->file.st_uid != ::geteuid() && target->file.st_uid != target->folderStatus.st_uid) {
        errno = EACCES;
        d_->Fail();
        return;
    }
    if (!target->throughLink)
        posix::RemoveStaleTemporaries(folder, target->name);
    // A file with other names is written in place, so that they all keep
    // naming it; but not in a sticky folder that every user may write,
    // where another user may have made the other name to have the file
    // written: there it is replaced, and the other names keep the old file.
    const bool everyoneWrites = posix::IsSharedFolder(target->folderStatus) &&
                                (target->folderStatus.st_mode & S_IWOTH) != 0;
    // A file of secrets is written in place only where nobody else can have
    // it open: otherwise a descriptor opened before the save would read the
    // secrets. Where it has other names it is replaced, and they keep the
    // old file (as editors split them off).
    TTargetFacts facts;
    facts.exists = target->exists;
    facts.mayWriteInPlace = rules.privateFile ? posix::OpenToTheUserAlone(*target)
                                              : !(target->file.st_nlink > 1 && everyoneWrites);
    facts.keptOnlyInPlace = target->file.st_nlink > 1;
    d_->Choose(facts, [&] { return d_->replacement.Begin(*target, rules); });
}

TFileWriter::~TFileWriter() = default;

bool TFileWriter::Write(QByteArrayView piece) {
    return d_->Write(piece);
}

bool TFileWriter::Commit(QByteArrayView last) {
    return d_->Commit(
        last, [this] { return d_->replacement.Finish(*d_->target); },
        [this](QByteArrayView content) {
            return posix::WriteInPlace(*d_->target, content, d_->rules);
        });
}

bool TFileWriter::Damaged() const {
    return d_->damaged;
}

int TFileWriter::Error() const {
    return d_->error;
}

} // namespace runtime
