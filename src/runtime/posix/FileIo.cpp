/*
 * Moves whole byte ranges with positioned calls, so the descriptor's own offset is neither used
 * nor changed. Syncs of files and folders alike go through one process-wide function pointer,
 * which a test may swap.
 */
#include "runtime/posix/FileIo.h"

#include "runtime/FileWriter.h"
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

void SetSyncForTesting(TSyncFunction sync) {
    // Null puts the real fsync back.
    syncFile = sync ? sync : &::fsync;
}

namespace posix {

int SyncFile(int fd) {
    return syncFile(fd);
}

bool WriteAll(int fd, QByteArrayView content, off_t at) {
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::pwrite(fd, content.data() + written,
                                   std::size_t(content.size() - written), at + off_t(written));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying it might never end.
        if (n <= 0)
            return false;
        // After a short write the rest follows: 4 of 10 bytes written at 100 leave 6 for 104.
        written += n;
    }
    return true;
}

std::optional<QByteArray> ReadAll(int fd, off_t size) {
    QByteArray content(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n =
            ::pread(fd, content.data() + done, std::size_t(content.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt; // shorter than it said, or unreadable
        done += n;
    }
    return content;
}

bool SyncFolder(int folder) {
    // Opened anew for reading, because fsync refuses an O_PATH descriptor, which `folder` may be.
    const TFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && SyncFile(fd.get()) == 0;
}

// umask() tells the mask only by setting another, which would briefly affect files other threads
// create.
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // The digits are octal: "Umask:\t0022" gives 022, which is 18.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(std::strtoul(line.sliced(6).trimmed().constData(), nullptr, 8));
    }
    return 022;
}

} // namespace posix

} // namespace runtime
