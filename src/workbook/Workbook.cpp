/*
 * Packs a workbook by driving a TZipWriter in the order it accepts: the whole parts, the streamed
 * sheet, the directory.
 */
#include "workbook/Workbook.h"

#include "workbook/Sheet.h"

namespace workbook {

namespace {

bool Start(TZipWriter &zip, std::uint64_t mostSheetBytes) {
    for (const auto &[name, content] : PackageParts())
        if (!zip.Add(name, content))
            return false;
    return zip.Begin(kSheetPart, mostSheetBytes);
}

} // namespace

// Start already writes through zip_, so zip_ must stay declared before started_.
TWorkbookWriter::TWorkbookWriter(TSink sink, std::uint64_t mostSheetBytes)
    : zip_(std::move(sink)), started_(Start(zip_, mostSheetBytes)) {}

bool TWorkbookWriter::Write(QByteArrayView sheetText) {
    return started_ && zip_.Write(sheetText);
}

bool TWorkbookWriter::Finish() {
    // End must come first, since the archive's Finish fails while an entry is still streamed.
    return started_ && zip_.End() && zip_.Finish();
}

} // namespace workbook
