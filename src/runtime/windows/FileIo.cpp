/*
 * Moves whole buffers between memory and an open handle in pieces, each at an explicit offset, and
 * flushes through a function that can be replaced. Both loops add up what the system reports as
 * moved, so a short transfer is carried on from where it stopped.
 */
#include "runtime/windows/FileIo.h"

#include "runtime/FileWriter.h"

#include <algorithm>
#include <cerrno>

namespace runtime {

namespace {

TSyncFunction syncFile = nullptr;

} // namespace

void SetSyncForTesting(TSyncFunction sync) {
    syncFile = sync;
}

namespace windows {

bool FlushFile(HANDLE file) {
    // A test's stand-in answers as fsync would (0 or -1 with errno), for
    // the C library's descriptor of the handle.
    if (syncFile)
        return syncFile(0) == 0;
    return ::FlushFileBuffers(file) != FALSE;
}

bool WriteAll(HANDLE file, QByteArrayView content, qint64 at) {
    qsizetype written = 0;
    while (written < content.size()) {
        OVERLAPPED where{};
        // The 64-bit offset goes in as two halves: 5 GiB is OffsetHigh 1 and Offset 0x40000000.
        const qint64 offset = at + written;
        where.Offset = DWORD(offset & 0xFFFFFFFF);
        where.OffsetHigh = DWORD(offset >> 32);
        // At most 16 MiB a call, as the count must fit a DWORD: 40 MiB goes as 16, 16 and 8.
        const DWORD chunk = DWORD(std::min<qsizetype>(content.size() - written, 1 << 24));
        DWORD n = 0;
        if (!::WriteFile(file, content.data() + written, chunk, &n, &where) || n == 0)
            return false;
        written += n;
    }
    return true;
}

std::optional<QByteArray> ReadAll(HANDLE file, qint64 size) {
    QByteArray content(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < content.size()) {
        OVERLAPPED where{};
        where.Offset = DWORD(done & 0xFFFFFFFF);
        where.OffsetHigh = DWORD(qint64(done) >> 32);
        const DWORD chunk = DWORD(std::min<qsizetype>(content.size() - done, 1 << 24));
        DWORD n = 0;
        // Zero bytes read would otherwise repeat the same request for ever.
        if (!::ReadFile(file, content.data() + done, chunk, &n, &where) || n == 0)
            return std::nullopt;
        done += n;
    }
    return content;
}

} // namespace windows
} // namespace runtime
