/*
 * Reads a list from a file, a pipe or standard input in pieces of up to 64 KiB, and turns a failed
 * open or read into a usage error.
 */
#include "cli/ListInput.h"

#include "cli/CliText.h"
#include "runtime/InputStream.h"

#include <cerrno>

namespace {

TUsageError ReadError(bool standardInput, const QString &source, const TListInputTexts &texts,
                      int error) {
    if (standardInput)
        return TUsageError{SortenaCli::tr(texts.standardInput).arg(Reason(error))};
    if (error == EISDIR)
        return TUsageError{SortenaCli::tr(texts.folder).arg(source)};
    return TUsageError{SortenaCli::tr(texts.file).arg(source, Reason(error))};
}

} // namespace

std::optional<TUsageError> ReadListInput(const QByteArray &path, const QString &source,
                                         const TListInputTexts &texts,
                                         const std::function<void(qint64)> &reserve,
                                         const std::function<bool(QByteArrayView)> &take) {
    const bool standardInput = path == "-";
    std::optional<runtime::TInputStream> input =
        standardInput ? runtime::TInputStream::StandardInput() : runtime::TInputStream::Open(path);
    if (!input)
        return ReadError(standardInput, source, texts, errno);
    if (const std::optional<qint64> size = input->Size(); size && *size < qint64(1) << 40)
        reserve(*size);
    // The views given to take point into this buffer, which the next read overwrites, so take must
    // copy what it keeps.
    char piece[65536];
    for (;;) {
        const qsizetype read = input->Read(piece, qsizetype(sizeof piece));
        if (read < 0)
            return ReadError(standardInput, source, texts, errno);
        // A refusal by take ends the reading like the end of input, with no error, so the caller
        // must learn the reason from whatever take fills.
        if (read == 0 || !take(QByteArrayView(piece, read)))
            return std::nullopt;
    }
}
