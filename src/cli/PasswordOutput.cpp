#include "cli/PasswordOutput.h"

#include "cli/CliText.h"
#include "engine/generator.h"
#include "runtime/FilePlace.h"
#include "runtime/StandardStreams.h"
#include "runtime/Wipe.h"
#include "storage/ListFile.h"
#include "storage/PasswordList.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace {

// The text made and written at a time: the memory stays the same however
// many passwords are asked for, the writes are large, and the buffers stay
// small enough for the processor's cache (larger blocks are slower).
constexpr std::int32_t kBlockBytes = 256 * 1024;

// Makes the request's passwords a block at a time into one list, handing
// each block to `take`; stops where `take` returns false.
template <class Take> bool MakeBlocks(const TCliRequest &request, Take &&take) {
    TPassSettings settings = request.settings;
    const std::int32_t longest = LongestPassword(settings);
    const auto block = std::int32_t(kBlockBytes / (longest + 2));
    TPasswordList list;
    for (std::int64_t left = request.count; left > 0;) {
        const auto now = std::int32_t(std::min<std::int64_t>(left, block));
        list.Clear();
        settings.Output = now;
        CreatePasswords(settings, list);
        if (!take(list))
            return false;
        left -= now;
    }
    return true;
}

// One password a line to `write`, a block of lines at a time.
template <class Write>
runtime::TStreamWrite WriteLines(const TCliRequest &request, QByteArrayView lineEnd,
                                 Write &&write) {
    // Room for a block, or for all of a shorter run: a whole block's room
    // would be touched for nothing when it is wiped.
    const std::int64_t all = request.count * (LongestPassword(request.settings) + lineEnd.size());
    QByteArray piece;
    piece.reserve(qsizetype(std::min<std::int64_t>(kBlockBytes, all)));
    const runtime::TWipeOnExit wipe(piece);
    runtime::TStreamWrite result = runtime::TStreamWrite::Written;
    MakeBlocks(request, [&](const TPasswordList &list) {
        return list.WriteLines(piece, lineEnd, [&](QByteArrayView text) {
            result = write(text);
            return result == runtime::TStreamWrite::Written;
        });
    });
    return result;
}

TExitStatus SaveFailed(const QString &path, const QString &reason) {
    Complain(SortenaCli::tr("The passwords could not be saved to %1: %2").arg(path, reason));
    return kWriteFailed;
}

TExitStatus SaveFailed(const QString &path, int error) {
    return SaveFailed(path, Reason(error));
}

// Why the system would not keep a file of that name.
QString NameFaultText(runtime::TNameFault fault) {
    switch (fault) {
    case runtime::TNameFault::TrailingDotOrSpace:
        return SortenaCli::tr("Windows does not keep a file name that ends with a dot or a space");
    case runtime::TNameFault::DeviceName:
        return SortenaCli::tr("CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 are the names of "
                              "devices on Windows, with or without an extension, not of files");
    case runtime::TNameFault::Stream:
        return SortenaCli::tr("a colon in a file name names a stream of another file on Windows");
    case runtime::TNameFault::Character:
        return SortenaCli::tr(
            "Windows allows none of < > \" | ? * and no control character in a file name");
    case runtime::TNameFault::None:
        break;
    }
    return {};
}

TExitStatus StandardOutputFailed(int error) {
    Complain(SortenaCli::tr("Standard output cannot be written: %1").arg(Reason(error)));
    return kWriteFailed;
}

TExitStatus WriteFile(const TCliRequest &request) {
    const QString &path = *request.output;
    if (std::optional<runtime::TDeviceOutput> device =
            runtime::TDeviceOutput::Open(request.outputPath)) {
        const runtime::TStreamWrite result = WriteLines(
            request, "\r\n", [&device](QByteArrayView text) { return device->Write(text); });
        return result == runtime::TStreamWrite::Written ? kDone : SaveFailed(path, errno);
    } else if (errno != 0) {
        return SaveFailed(path, errno);
    }
    const runtime::TFilePlace place = runtime::TFilePlace::FromNativePath(request.outputPath);
    if (const runtime::TNameFault fault = runtime::NameFault(place.name);
        fault != runtime::TNameFault::None)
        return SaveFailed(path, NameFaultText(fault));
    TListFile file(place);
    if (MakeBlocks(request, [&file](const TPasswordList &list) { return file.Append(list); }) &&
        file.Commit())
        return kDone;
    SaveFailed(path, file.Error());
    if (file.Damaged())
        Complain(
            SortenaCli::tr("The old content of %1 could not be put back; the file may be damaged.")
                .arg(path));
    return kWriteFailed;
}

TExitStatus WriteStandardOutput(const TCliRequest &request) {
    const runtime::TStreamWrite result =
        WriteLines(request, request.lineEnd,
                   [](QByteArrayView text) { return runtime::WriteStandardOutput(text); });
    return result == runtime::TStreamWrite::Failed ? StandardOutputFailed(errno) : kDone;
}

} // namespace

TExitStatus WritePasswords(const TCliRequest &request) {
    return request.output ? WriteFile(request) : WriteStandardOutput(request);
}

TExitStatus WriteText(const QString &text) {
    return runtime::WriteStandardOutputText(text) == runtime::TStreamWrite::Failed
               ? StandardOutputFailed(errno)
               : kDone;
}
