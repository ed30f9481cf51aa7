#include "runtime/StandardStreams.h"

#include <unistd.h>

#include <cerrno>

namespace runtime {

namespace {

TStreamWrite WriteAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            return TStreamWrite::Closed;
        if (n <= 0)
            return TStreamWrite::Failed;
        done += n;
    }
    return TStreamWrite::Written;
}

} // namespace

TStreamWrite WriteStandardOutput(QByteArrayView bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

void WriteStandardError(QByteArrayView bytes) {
    WriteAll(STDERR_FILENO, bytes);
}

} // namespace runtime
