#include "runtime/WriteTarget.h"
#include "runtime/posix/DirectWrite.h"
#include "runtime/posix/FilePath.h"
#include "runtime/posix/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runtime {

namespace {

// Whether the user may write the target at all: a file the user may not
// write is refused, and in a shared folder another user's file is not
// written, neither replaced nor directly (the kernel's fs.protected_regular).
bool MayWrite(const posix::TTarget &target) {
    if (!target.exists)
        return true;
    if (::faccessat(target.directory.get(), target.name.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    if (posix::IsSharedFolder(target.directoryStatus) && target.file.st_uid != ::geteuid() &&
        target.file.st_uid != target.directoryStatus.st_uid) {
        errno = EACCES;
        return false;
    }
    return true;
}

TTargetFacts FactsOf(const posix::TTarget &target, const TWriteRules &rules) {
    // A file with other names is written directly, so that they all keep
    // naming it; but not in a sticky folder that every user may write,
    // where another user may have made the other name to have the file
    // written: there it is replaced, and the other names keep the old file.
    const bool everyoneWrites = posix::IsSharedFolder(target.directoryStatus) &&
                                (target.directoryStatus.st_mode & S_IWOTH) != 0;
    // A file of secrets is written directly only where nobody else can have
    // it open: otherwise a descriptor opened before the save would read the
    // secrets. Where it has other names it is replaced, and they keep the
    // old file (as editors split them off).
    TTargetFacts facts;
    facts.exists = target.exists;
    facts.mayWriteDirectly = rules.privateFile ? posix::OpenToTheUserAlone(target)
                                               : !(target.file.st_nlink > 1 && everyoneWrites);
    facts.keptOnlyByDirectWrite = target.file.st_nlink > 1;
    return facts;
}

} // namespace

std::unique_ptr<TWriteTarget> OpenWriteTarget(const TFilePath &file, const TWriteRules &rules) {
    std::optional<posix::TTarget> target = posix::Resolve(file);
    if (!target || !MayWrite(*target))
        return nullptr;
    if (!target->throughLink)
        posix::RemoveStaleTemporaries(target->directory.get(), target->name);
    const TTargetFacts facts = FactsOf(*target, rules);
    return std::make_unique<
        TSystemWriteTarget<posix::TTarget, posix::TReplacement, posix::WriteDirectly>>(
        std::move(*target), rules, facts);
}

} // namespace runtime
