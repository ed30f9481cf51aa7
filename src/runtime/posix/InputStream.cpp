#include "runtime/InputStream.h"

#include "runtime/posix/Descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace runtime {

struct TInputStream::TNative {
    posix::TFd owned; // not valid for standard input, which stays open
    int fd = -1;
};

TInputStream TInputStream::StandardInput() {
    return TInputStream(std::make_unique<TNative>(TNative{posix::TFd(), STDIN_FILENO}));
}

std::optional<TInputStream> TInputStream::Open(const QByteArray &path) {
    // A named pipe is open once a writer opens it too; a signal may end the
    // wait.
    posix::TFd fd;
    do {
        fd.Reset(::open(path.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    } while (!fd.Valid() && errno == EINTR);
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    const int raw = fd.get();
    return TInputStream(std::make_unique<TNative>(TNative{std::move(fd), raw}));
}

TInputStream::TInputStream(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TInputStream::~TInputStream() = default;

TInputStream::TInputStream(TInputStream &&other) noexcept = default;

std::optional<qint64> TInputStream::Size() const {
    struct stat st {};
    if (::fstat(native_->fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qint64(st.st_size);
}

qsizetype TInputStream::Read(char *into, qsizetype room) {
    for (;;) {
        const ssize_t n = ::read(native_->fd, into, std::size_t(room));
        if (n >= 0)
            return qsizetype(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return -1;
        // A descriptor shared with a program that made it non-blocking:
        // waited on until there is something to read.
        pollfd ready{native_->fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
            return -1;
    }
}

} // namespace runtime
