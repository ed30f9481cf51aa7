#pragma once
// The temporary file that replaces a target, as each system makes it
// (posix/TemporaryFile.h, windows/Replacement.h), in the steps of a saving
// file. The states it can be in, on every system:
//  - begun: made beside the target under the program's temporary naming
//    (runtime/TemporaryName.h), never over an existing file or through a
//    link, with what the target carries (its owner, its rights) from the
//    start, and marked as unfinished; no other write removes it while it is
//    written;
//  - cancelled: given up (a failure, a writer destroyed uncommitted), it is
//    removed at once;
//  - left over: one whose writer was killed; removed by the next write of
//    the same target once it is stale;
//  - committed: on the disk, then renamed over the target in one step, it
//    is the file; it has no name of its own any more.

#include "runtime/FileWriter.h"

#include <QByteArrayView>

#include <concepts>

namespace runtime {

// Whether a test has every folder refuse a temporary file.
bool TemporaryFilesRefused();

// How a replacement's start went: NotPossible where the folder admits no
// new file, or where what the target carries cannot be given to one (then
// an existing file may be written directly instead).
enum class TBegin { Begun, Failed, NotPossible };

// A replacement of a system whose targets are TTarget: Begin makes the
// temporary file, Write appends a piece, Commit puts it in the target's
// place, Cancel removes it at once; each false (errno set) where it fails.
// One that is destroyed uncommitted cancels itself.
template <class TReplacement, class TTarget>
concept CReplacement =
    std::default_initializable<TReplacement> && !std::copy_constructible<TReplacement> &&
    requires(TReplacement replacement, const TTarget &target, const TWriteRules &rules,
             QByteArrayView piece) {
    { replacement.Begin(target, rules) } -> std::same_as<TBegin>;
    { replacement.Write(piece) } -> std::same_as<bool>;
    { replacement.Commit(target) } -> std::same_as<bool>;
    { replacement.Cancel() } -> std::same_as<void>;
};

} // namespace runtime
