#pragma once

#include "runtime/FileWriter.h"
#include "runtime/posix/FilePlace.h"

#include <QByteArrayView>

namespace runtime::posix {

enum class TInPlace {
    Written,
    Failed,  // the file is exactly as it was
    Damaged, // the write failed part-way and the old bytes could not go back
};

// Writes an existing file in place, so that every failure leaves it as it
// was (unless putting the old bytes back fails too) and a kill at any step
// leaves it reading as the old or the new content.
TInPlace WriteInPlace(const TTarget &target, QByteArrayView content, const TWriteRules &rules);

} // namespace runtime::posix
