/*
 * Moves whole buffers at explicit offsets, so the descriptor's own file position is neither used
 * nor changed. Reads and writes both hand TransferWhole a step that repeats a call interrupted by
 * a signal. File and folder syncs share one replaceable function pointer.
 */
#include "runtime/posix/FileIo.h"

#include "runtime/FileWriter.h"
#include "runtime/WholeTransfer.h"
#include "runtime/posix/Descriptor.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace runtime {

namespace {

TSyncFunction syncFile = &::fsync;

} // namespace

// A null `sync` puts fsync back.
void SetSyncForTesting(TSyncFunction sync) {
    syncFile = sync ? sync : &::fsync;
}

namespace posix {

int SyncFile(int fd) {
    return syncFile(fd);
}

bool WriteAll(int fd, QByteArrayView content, off_t at) {
    return TransferWhole(content.size(), [&](qsizetype done) {
        ssize_t n = 0;
        do
            n = ::pwrite(fd, content.data() + done, std::size_t(content.size() - done),
                         at + off_t(done));
        while (n < 0 && errno == EINTR);
        return qsizetype(n);
    });
}

std::optional<QByteArray> ReadAll(int fd, off_t size) {
    // The bytes start uninitialized, so the buffer is returned only after a full transfer.
    QByteArray content(qsizetype(size), Qt::Uninitialized);
    const bool read = TransferWhole(content.size(), [&](qsizetype done) {
        ssize_t n = 0;
        do
            n = ::pread(fd, content.data() + done, std::size_t(content.size() - done), off_t(done));
        while (n < 0 && errno == EINTR);
        return qsizetype(n);
    });
    if (!read)
        return std::nullopt; // shorter than it said, or unreadable
    return content;
}

bool SyncFolder(int folder) {
    // `folder` may be an O_PATH descriptor, which fsync rejects, so the folder is opened anew for
    // reading.
    const TFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && SyncFile(fd.get()) == 0;
}

mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // The digits after "Umask:" are octal: 0022 gives 18, not 22.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(std::strtoul(line.sliced(6).trimmed().constData(), nullptr, 8));
    }
    return 022;
}

} // namespace posix

} // namespace runtime
