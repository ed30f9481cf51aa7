#include "runtime/StandardStreams.h"

#include "runtime/posix/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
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
        if (n == 0)
            errno = EIO;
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

TStreamWrite WriteStandardOutputText(const QString &text) {
    return WriteStandardOutput(text.toLocal8Bit());
}

void WriteStandardErrorText(const QString &text) {
    WriteStandardError(text.toLocal8Bit());
}

struct TDeviceOutput::TNative {
    posix::TFd fd;
};

std::optional<TDeviceOutput> TDeviceOutput::Open(const QByteArray &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        errno = 0;
        return std::nullopt;
    }
    posix::TFd fd(::open(path.constData(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return std::nullopt;
    // Still the device looked at, not something put there since.
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISCHR(opened.st_mode) ||
        opened.st_rdev != st.st_rdev) {
        errno = EAGAIN;
        return std::nullopt;
    }
    return TDeviceOutput(std::make_unique<TNative>(TNative{std::move(fd)}));
}

TDeviceOutput::TDeviceOutput(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TDeviceOutput::~TDeviceOutput() = default;

TDeviceOutput::TDeviceOutput(TDeviceOutput &&other) noexcept = default;

TStreamWrite TDeviceOutput::Write(QByteArrayView bytes) {
    return WriteAll(native_->fd.get(), bytes);
}

} // namespace runtime
