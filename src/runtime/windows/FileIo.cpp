#include "runtime/windows/FileIo.h"

#include "runtime/FileWriter.h"
#include "runtime/WholeTransfer.h"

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

namespace {

// Where a read or write of a handle's file starts.
OVERLAPPED At(qint64 offset) {
    OVERLAPPED where{};
    where.Offset = DWORD(offset & 0xFFFFFFFF);
    where.OffsetHigh = DWORD(offset >> 32);
    return where;
}

// The most bytes of one ReadFile or WriteFile call.
DWORD Chunk(qsizetype left) {
    return DWORD(std::min<qsizetype>(left, 1 << 24));
}

} // namespace

bool WriteAll(HANDLE file, QByteArrayView content, qint64 at) {
    return TransferWhole(content.size(), [&](qsizetype done) {
        OVERLAPPED where = At(at + done);
        DWORD n = 0;
        if (!::WriteFile(file, content.data() + done, Chunk(content.size() - done), &n, &where))
            return qsizetype(0);
        return qsizetype(n);
    });
}

std::optional<QByteArray> ReadAll(HANDLE file, qint64 size) {
    QByteArray content(qsizetype(size), Qt::Uninitialized);
    const bool read = TransferWhole(content.size(), [&](qsizetype done) {
        OVERLAPPED where = At(done);
        DWORD n = 0;
        if (!::ReadFile(file, content.data() + done, Chunk(content.size() - done), &n, &where))
            return qsizetype(0);
        return qsizetype(n);
    });
    if (!read)
        return std::nullopt;
    return content;
}

} // namespace windows
} // namespace runtime
