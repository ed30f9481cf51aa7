#pragma once

#include "workbook/Deflate.h"
#include "workbook/ZipWriter.h"

#include <QByteArrayView>

#include <cstdint>

namespace workbook {

// A workbook of one sheet (Sheet.h) packed as Office Open XML, written
// front to back to a sink: the package's parts first, then the sheet's text
// as it comes (its start, its rows, its end: at most `mostSheetBytes` in
// all), deflated on the way, then the archive's directory.
class TWorkbookWriter {
public:
    TWorkbookWriter(TSink sink, std::uint64_t mostSheetBytes);

    // False once anything failed (the sink refused bytes, or the sheet grew
    // past its most).
    bool Write(QByteArrayView sheetText);
    bool Finish();

private:
    TZipWriter zip_;
    bool started_;
};

} // namespace workbook
