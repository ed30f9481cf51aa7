#pragma once

#include <QByteArrayView>

namespace runtime {

enum class TStreamWrite {
    Written,
    Closed, // the reader went away (a pipe closed by head)
    Failed,
};

// Writes all of `bytes` to standard output.
TStreamWrite WriteStandardOutput(QByteArrayView bytes);
// Writes `bytes` to standard error, as far as it takes them.
void WriteStandardError(QByteArrayView bytes);

} // namespace runtime
