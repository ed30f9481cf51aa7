#pragma once

#include "runtime/FileWriter.h"
#include "runtime/WriteTarget.h"
#include "runtime/windows/FilePath.h"

#include <QByteArrayView>

namespace runtime::windows {

// Writes `content` over the file where it stands (a folder that admits no
// new file, a file with other names or named streams): the old bytes are
// read first and put back when anything fails, wiped when done. The
// program's own readers wait for the write's lock.
TDirectWrite WriteDirectly(const TTarget &target, QByteArrayView content, const TWriteRules &rules);

} // namespace runtime::windows
