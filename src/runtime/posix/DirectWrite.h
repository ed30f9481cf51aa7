#pragma once

#include "runtime/DirectWrite.h"
#include "runtime/FileWriter.h"
#include "runtime/posix/FilePath.h"

#include <QByteArrayView>

namespace runtime::posix {

// Whether nobody but the user can have the file open: the user's own, with
// one name, with no rights for the group or others and no ACL, so that a
// list written into it reaches no descriptor opened before the save.
bool OpenToTheUserAlone(const TTarget &target);

// Writes an existing file directly, so that every failure leaves it as it
// was (unless putting the old bytes back fails too) and a kill at any step
// leaves it reading as the old or the new content.
TDirectWrite WriteDirectly(const TTarget &target, QByteArrayView content, const TWriteRules &rules);

} // namespace runtime::posix
