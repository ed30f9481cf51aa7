/*
 * Sends bytes to a descriptor, either standard output or error, or a character device opened by
 * path. Both factories return the same output class; only the device path hands it a descriptor to
 * own, so the standard streams stay open when their object goes.
 */
#include "runtime/StreamOutput.h"
#include "runtime/posix/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runtime {

namespace {

// A descriptor written to: a standard stream, or a device that it owns.
class TDescriptorOutput final : public TStreamOutput {
public:
    explicit TDescriptorOutput(int fd) : fd_(fd) {}
    explicit TDescriptorOutput(posix::TFd owned) : fd_(owned.get()), owned_(std::move(owned)) {}

    // May write fewer bytes than given and returns that count, so the rest is left to the caller;
    // only an interrupted call is repeated.
    TSomeWritten WriteSome(QByteArrayView bytes) override {
        for (;;) {
            const ssize_t n = ::write(fd_, bytes.data(), std::size_t(bytes.size()));
            if (n >= 0)
                return {qsizetype(n)};
            if (errno != EINTR)
                return {0, errno == EPIPE ? TStreamWrite::Closed : TStreamWrite::Failed};
        }
    }
    std::optional<TStreamWrite> WriteConsoleText(const QString &) override { return std::nullopt; }

private:
    // Declared before owned_ because members are initialised in this order: the number must be
    // read before the descriptor is moved from.
    int fd_;
    posix::TFd owned_;
};

} // namespace

std::unique_ptr<TStreamOutput> MakeStandardStream(TStandardStream which) {
    return std::make_unique<TDescriptorOutput>(which == TStandardStream::Output ? STDOUT_FILENO
                                                                                : STDERR_FILENO);
}

std::unique_ptr<TStreamOutput> OpenDevice(const QByteArray &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        // Zero tells "no character device here" (a symbolic link counts as none) from a failed
        // open, which keeps its own errno.
        errno = 0;
        return nullptr;
    }
    posix::TFd fd(::open(path.constData(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return nullptr;
    // Still the device looked at, not something put there since.
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISCHR(opened.st_mode) ||
        opened.st_rdev != st.st_rdev) {
        errno = EAGAIN;
        return nullptr;
    }
    return std::make_unique<TDescriptorOutput>(std::move(fd));
}

} // namespace runtime
