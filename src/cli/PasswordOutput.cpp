#include "cli/PasswordOutput.h"

#include "cli/CliText.h"
#include "cli/ListFormat.h"
#include "cli/NameList.h"
#include "cli/SheetRows.h"
#include "engine/Passphrase.h"
#include "engine/UniqueDestination.h"
#include "engine/generator.h"
#include "runtime/CodePage.h"
#include "runtime/FilePath.h"
#include "runtime/StandardStreams.h"
#include "runtime/Wipe.h"
#include "storage/ListFile.h"
#include "storage/PasswordList.h"
#include "storage/WorkbookFile.h"
#include "workbook/Workbook.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace {

// The text made and written at a time: the memory stays the same however
// many passwords are asked for, the writes are large, and the buffers stay
// small enough for the processor's cache (larger blocks are slower).
constexpr std::int32_t kBlockBytes = 256 * 1024;

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The rows of the request's format, after `start` where the format has no
// byte-order mark of its own to give.
TListRows Rows(const TCliRequest &request, const TNameList *names, QByteArrayView start,
               QByteArrayView lineEnd) {
    return TListRows(request.format, names, request.bom ? QByteArrayView(kByteOrderMark) : start,
                     lineEnd);
}

// Makes the request's passwords (or passphrases) a block at a time into
// one list, handing each block to `take`; stops where `take` returns false.
// With --unique every block goes through one destination that drops what
// any block before held, so the whole run has no repeat.
template <class Take> bool MakeBlocks(const TCliRequest &request, Take &&take) {
    TPassSettings settings = request.settings;
    const auto block = std::int32_t(kBlockBytes / (request.longest + 2));
    TPasswordList list;
    std::optional<TUniqueDestination> unique;
    if (request.unique)
        unique.emplace(list, qsizetype(request.count));
    TPasswordDestination &destination =
        unique ? static_cast<TPasswordDestination &>(*unique) : list;
    for (std::int64_t left = request.count; left > 0;) {
        const auto now = std::int32_t(std::min<std::int64_t>(left, block));
        list.Clear();
        if (request.passphrase) {
            CreatePassphrases(*request.passphrase, *request.words, now, destination);
        } else {
            settings.Output = now;
            CreatePasswords(settings, destination, request.rule);
        }
        if (!take(list))
            return false;
        left -= now;
    }
    return true;
}

// The request's rows to `write`, a block of rows at a time, between the
// format's start and end.
template <class Rows, class Write>
runtime::TStreamWrite WriteRows(const TCliRequest &request, Rows rows, Write &&write) {
    // Room for a block, or for all of a shorter run: a whole block's room
    // would be touched for nothing when it is wiped.
    const std::int64_t all = request.count * (2 * std::int64_t(request.longest) + 64);
    QByteArray piece;
    piece.reserve(qsizetype(std::min<std::int64_t>(kBlockBytes, all)));
    const runtime::TWipeOnExit wipe(piece);
    runtime::TStreamWrite result = write(rows.Start());
    if (result != runtime::TStreamWrite::Written)
        return result;
    MakeBlocks(request, [&](const TPasswordList &list) {
        return list.WriteRows(piece, rows, [&](QByteArrayView text) {
            result = write(text);
            return result == runtime::TStreamWrite::Written;
        });
    });
    return result == runtime::TStreamWrite::Written ? write(rows.End()) : result;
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

// The workbook to a device: the workbook's bytes written to it as they come.
runtime::TStreamWrite WriteWorkbook(const TCliRequest &request, const TNameList *names,
                                    runtime::TDeviceOutput &device) {
    const TSheetRows rows(names, request.longest);
    runtime::TStreamWrite result = runtime::TStreamWrite::Written;
    workbook::TWorkbookWriter book(
        [&](QByteArrayView bytes) {
            result = device.Write(bytes);
            return result == runtime::TStreamWrite::Written;
        },
        rows.MostBytes(request.count));
    const auto write = [&book, &result](QByteArrayView text) {
        if (!book.Write(text) && result == runtime::TStreamWrite::Written)
            result = runtime::TStreamWrite::Failed;
        return result;
    };
    if (WriteRows(request, rows, write) == runtime::TStreamWrite::Written && !book.Finish() &&
        result == runtime::TStreamWrite::Written)
        result = runtime::TStreamWrite::Failed;
    return result;
}

// The saved file's failure, and what it left.
template <class File> TExitStatus FileFailed(const QString &path, const File &file) {
    SaveFailed(path, file.Error());
    if (file.Damaged())
        Complain(
            SortenaCli::tr("The old content of %1 could not be put back; the file may be damaged.")
                .arg(path));
    return kWriteFailed;
}

TExitStatus SaveWorkbook(const TCliRequest &request, const TNameList *names,
                         const runtime::TFilePath &output) {
    TSheetRows rows(names, request.longest);
    TWorkbookFile file(output, rows.MostBytes(request.count));
    if (file.Write(rows.Start()) &&
        MakeBlocks(request,
                   [&](const TPasswordList &list) { return file.AppendRows(list, rows); }) &&
        file.Write(rows.End()) && file.Commit())
        return kDone;
    return FileFailed(*request.output, file);
}

TExitStatus WriteFile(const TCliRequest &request, const TNameList *names) {
    const QString &path = *request.output;
    if (std::optional<runtime::TDeviceOutput> device =
            runtime::TDeviceOutput::Open(request.outputPath)) {
        const runtime::TStreamWrite result =
            request.format == TListFormat::Xlsx
                ? WriteWorkbook(request, names, *device)
                : WriteRows(request, Rows(request, names, {}, kListLineEnd),
                            [&device](QByteArrayView text) { return device->Write(text); });
        return result == runtime::TStreamWrite::Written ? kDone : SaveFailed(path, errno);
    } else if (errno != 0) {
        return SaveFailed(path, errno);
    }
    const runtime::TFilePath output = runtime::TFilePath::FromNativePath(request.outputPath);
    if (const runtime::TNameFault fault = runtime::NameFault(output.name);
        fault != runtime::TNameFault::None)
        return SaveFailed(path, NameFaultText(fault));
    if (request.format == TListFormat::Xlsx)
        return SaveWorkbook(request, names, output);
    // A list of lines is the file the window saves, with the system's text
    // mark; the tables and JSON have their own start.
    TListRows rows =
        Rows(request, names,
             request.format == TListFormat::Lines ? runtime::NewTextFileMark() : QByteArrayView(),
             kListLineEnd);
    TListFile file(output, rows.Start());
    if (MakeBlocks(request,
                   [&](const TPasswordList &list) { return file.AppendRows(list, rows); }) &&
        file.Commit(rows.End()))
        return kDone;
    return FileFailed(path, file);
}

TExitStatus WriteStandardOutput(const TCliRequest &request, const TNameList *names) {
    const runtime::TStreamWrite result =
        WriteRows(request, Rows(request, names, {}, request.lineEnd),
                  [](QByteArrayView text) { return runtime::WriteStandardOutput(text); });
    return result == runtime::TStreamWrite::Failed ? StandardOutputFailed(errno) : kDone;
}

} // namespace

TExitStatus WritePasswords(const TCliRequest &request, const TNameList *names) {
    return request.output ? WriteFile(request, names) : WriteStandardOutput(request, names);
}

TExitStatus WriteText(const QString &text) {
    return runtime::WriteStandardOutputText(text) == runtime::TStreamWrite::Failed
               ? StandardOutputFailed(errno)
               : kDone;
}
