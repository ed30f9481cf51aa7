#pragma once

// The plain reads, writes and syncs that the file layer is built of.

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <optional>

namespace runtime::posix {

// Writes all of `content` at offset `at`, going on after interruptions.
bool WriteAll(int fd, QByteArrayView content, off_t at = 0);
// The first `size` bytes of the file; none when it is shorter or unreadable.
std::optional<QByteArray> ReadAll(int fd, off_t size);

// fsync, or what a test put in its place.
int SyncFile(int fd);
// Syncs a folder, so that a rename in it lasts.
bool SyncFolder(int folder);

// The process's umask, read without changing it.
mode_t CurrentUmask();

} // namespace runtime::posix
