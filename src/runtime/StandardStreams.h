#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace runtime {

enum class TStreamWrite {
    Written,
    Closed, // the reader went away (a pipe closed by head)
    Failed, // errno tells why
};

// Writes all of `bytes` to standard output.
TStreamWrite WriteStandardOutput(QByteArrayView bytes);
// Writes `bytes` to standard error, as far as it takes them.
void WriteStandardError(QByteArrayView bytes);

// Writes text for the user (help, messages) to standard output or error:
// to a console as the console shows text whatever its code page (UTF-16
// on Windows), elsewhere (a pipe, a file, a terminal on Unix) in the
// locale's encoding (the ANSI code page on Windows).
TStreamWrite WriteStandardOutputText(const QString &text);
void WriteStandardErrorText(const QString &text);

// A character device (/dev/null, a terminal) opened for writing as the
// shell's > opens it: written to directly, never replaced, its mode left
// alone. Only the device itself at `path`, not a link to one.
class TDeviceOutput {
public:
    // None where no character device is at `path` (errno 0), or where one is
    // and cannot be opened (errno tells why).
    static std::optional<TDeviceOutput> Open(const QByteArray &path);
    ~TDeviceOutput();
    TDeviceOutput(TDeviceOutput &&other) noexcept;
    TDeviceOutput &operator=(TDeviceOutput &&) = delete;

    TStreamWrite Write(QByteArrayView bytes);

    struct TNative;

private:
    explicit TDeviceOutput(std::unique_ptr<TNative> native);
    std::unique_ptr<TNative> native_;
};

} // namespace runtime
