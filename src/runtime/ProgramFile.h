#pragma once

#include "runtime/FilePath.h"

#include <QByteArray>

namespace runtime {

// The running program's own executable, as the system has it: its path as
// bytes, whatever they are, and its file path (its directory, held open where the
// path is too long to be read back whole). Found once, on the first call.
// Where the system tells nothing of it, the file path has no name and the path
// is empty: files beside the program are then none, never files in some
// other folder.
struct TProgramFile {
    TFilePath file;
    QByteArray path;
};
const TProgramFile &ProgramFile();

} // namespace runtime
