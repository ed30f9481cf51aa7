#pragma once
// What each system gives the standard streams (runtime/StandardStreams.h,
// whose rules StandardStreams.cpp writes once): its own calls to write to
// an open stream, its standard streams, and the devices it opens.

#include "runtime/StandardStreams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace runtime {

// What one of the system's writes did: how many bytes it took, or how the
// whole write ended (Closed, or Failed with errno set) where it took none.
struct TSomeWritten {
    qsizetype taken = 0;
    TStreamWrite end = TStreamWrite::Written;
};

// An open stream that output goes to.
class TStreamOutput {
public:
    virtual ~TStreamOutput() = default;

    // Writes what the system takes at once of the start of `bytes`.
    virtual TSomeWritten WriteSome(QByteArrayView bytes) = 0;
    // Writes `text` to a console as the console shows text whatever its code
    // page; none where the stream is no console (on Unix never: a terminal
    // shows the locale's encoding).
    virtual std::optional<TStreamWrite> WriteConsoleText(const QString &text) = 0;
};

enum class TStandardStream { Output, Error };

// A standard stream, made once for the whole run.
std::unique_ptr<TStreamOutput> MakeStandardStream(TStandardStream which);

// What TDeviceOutput::Open opens: none where no character device is at
// `path` (errno 0), or where one is and cannot be opened (errno tells why).
std::unique_ptr<TStreamOutput> OpenDevice(const QByteArray &path);

} // namespace runtime
