/*
 * Sends bytes and text to standard output, standard error or an opened device through the system's
 * TStreamOutput. Raw bytes go straight to a loop that repeats partial writes; text is first
 * offered to the console and joins that loop, encoded, only where there is none. The two standard
 * streams are shared by the whole run.
 */
#include "runtime/StandardStreams.h"

#include "runtime/StreamOutput.h"

#include <cerrno>

namespace runtime {

namespace {

// Writes all of `bytes`, a piece at a time as the system takes them.
TStreamWrite WriteAll(TStreamOutput &stream, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const TSomeWritten written = stream.WriteSome(bytes);
        if (written.end != TStreamWrite::Written)
            return written.end;
        // A step that reports Written but takes nothing would repeat forever, so it ends as
        // Failed, with errno set here because the step reported no error.
        if (written.taken <= 0) {
            errno = EIO;
            return TStreamWrite::Failed;
        }
        // Of 10 bytes with 4 taken, the last 6 go round again.
        bytes = bytes.sliced(written.taken);
    }
    return TStreamWrite::Written;
}

// Text for the user: as a console shows it, elsewhere in the locale's
// encoding.
TStreamWrite WriteText(TStreamOutput &stream, const QString &text) {
    // A console write that failed is returned too, not tried again as bytes.
    if (const std::optional<TStreamWrite> written = stream.WriteConsoleText(text))
        return *written;
    return WriteAll(stream, text.toLocal8Bit());
}

TStreamOutput &StandardStream(TStandardStream which) {
    // Never destroyed: output may still be written while the program ends.
    static TStreamOutput &output = *MakeStandardStream(TStandardStream::Output).release();
    static TStreamOutput &error = *MakeStandardStream(TStandardStream::Error).release();
    return which == TStandardStream::Output ? output : error;
}

} // namespace

TStreamWrite WriteStandardOutput(QByteArrayView bytes) {
    return WriteAll(StandardStream(TStandardStream::Output), bytes);
}

void WriteStandardError(QByteArrayView bytes) {
    WriteAll(StandardStream(TStandardStream::Error), bytes);
}

TStreamWrite WriteStandardOutputText(const QString &text) {
    return WriteText(StandardStream(TStandardStream::Output), text);
}

void WriteStandardErrorText(const QString &text) {
    WriteText(StandardStream(TStandardStream::Error), text);
}

struct TDeviceOutput::TNative {
    std::unique_ptr<TStreamOutput> device;
};

std::optional<TDeviceOutput> TDeviceOutput::Open(const QByteArray &path) {
    std::unique_ptr<TStreamOutput> device = OpenDevice(path);
    if (!device)
        return std::nullopt;
    return TDeviceOutput(std::make_unique<TNative>(TNative{std::move(device)}));
}

TDeviceOutput::TDeviceOutput(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

// Defaulted here, where TNative is complete, as unique_ptr needs to delete it.
TDeviceOutput::~TDeviceOutput() = default;

TDeviceOutput::TDeviceOutput(TDeviceOutput &&other) noexcept = default;

// Not to be called on a moved-from object, whose native_ is null.
TStreamWrite TDeviceOutput::Write(QByteArrayView bytes) {
    return WriteAll(*native_->device, bytes);
}

} // namespace runtime
