/*
 * Passes rows through the workbook writer, whose output goes on to the file writer.
 */
#include "storage/WorkbookFile.h"

#include "runtime/Wipe.h"
#include "storage/ListFile.h"

#include <cerrno>

namespace {

// The most bytes of rows held outside the list at a time.
constexpr qsizetype kPieceBytes = qsizetype(64) * 1024;

} // namespace

TWorkbookFile::TWorkbookFile(const runtime::TFilePath &path, std::uint64_t mostSheetBytes)
    : writer_(path, runtime::TWriteRules::Private(kListLineEnd)),
      book_([this](QByteArrayView bytes) { return writer_.Write(bytes); }, mostSheetBytes) {
    piece_.reserve(kPieceBytes);
}

TWorkbookFile::~TWorkbookFile() {
    // Wipes the whole capacity, because rows may have reached past the piece's current size.
    runtime::Wipe(piece_.data(), std::size_t(piece_.capacity()));
}

bool TWorkbookFile::Commit() {
    // A workbook that cannot be finished is never committed, as && stops there.
    return book_.Finish() && writer_.Commit();
}

int TWorkbookFile::Error() const {
    return writer_.Error() != 0 ? writer_.Error() : EFBIG;
}
