#pragma once
// The plain writes and flushes that the Windows file layer is built of.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include <windows.h>

namespace runtime::windows {

// Writes all of `content` at offset `at`.
bool WriteAll(HANDLE file, QByteArrayView content, qint64 at);
// The first `size` bytes of the file; none when it is shorter or unreadable.
std::optional<QByteArray> ReadAll(HANDLE file, qint64 size);
// FlushFileBuffers, or what a test put in its place (false on failure).
bool FlushFile(HANDLE file);

} // namespace runtime::windows
