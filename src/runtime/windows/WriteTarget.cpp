#include "runtime/WriteTarget.h"
#include "runtime/windows/DirectWrite.h"
#include "runtime/windows/FilePath.h"
#include "runtime/windows/PrivateAccess.h"
#include "runtime/windows/Replacement.h"

#include <cerrno>

namespace runtime {

namespace {

// Other names (hard links) and named streams are kept only by a direct
// write. A private file is written directly only where nobody else may
// open it, and never with other names, which keep the old file.
TTargetFacts FactsOf(windows::TTarget &target, const TWriteRules &rules) {
    if (target.exists)
        windows::ReadNamesAndStreams(target);
    TTargetFacts facts;
    facts.exists = target.exists;
    facts.keptOnlyByDirectWrite = target.links > 1 || target.namedStreams;
    facts.mayWriteDirectly = true;
    if (target.exists && rules.privateFile) {
        const windows::THandle file(
            ::CreateFileW(target.path.c_str(), READ_CONTROL,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        facts.mayWriteDirectly =
            target.links == 1 && file.Valid() && windows::OpenToTheUserAlone(file.get());
    }
    return facts;
}

} // namespace

std::unique_ptr<TWriteTarget> OpenWriteTarget(const TFilePath &file, const TWriteRules &rules) {
    std::optional<windows::TTarget> target = windows::Resolve(file);
    if (!target)
        return nullptr;
    if (target->exists && (target->attributes & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return nullptr;
    }
    if (!target->throughLink)
        windows::RemoveStaleTemporaries(*target);
    const TTargetFacts facts = FactsOf(*target, rules);
    return std::make_unique<
        TSystemWriteTarget<windows::TTarget, windows::TReplacement, windows::WriteDirectly>>(
        std::move(*target), rules, facts);
}

} // namespace runtime
