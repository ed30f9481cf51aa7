#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Replaces the file at `path` with `content`, or creates it, atomically and
// durably: the content goes to a temporary file in the same folder, which is
// flushed to disk and renamed over the target only when every byte is
// written. On failure (no access, no room, a bad path) it returns false, the
// target is exactly as it was and no temporary file is left.
bool SaveFileAtomically(const QString &path, QByteArrayView content);

} // namespace platform
