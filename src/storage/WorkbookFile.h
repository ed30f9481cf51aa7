#pragma once

#include "runtime/FilePath.h"
#include "runtime/FileWriter.h"
#include "storage/PasswordList.h"
#include "workbook/Workbook.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// A saved workbook (sortena-cli's xlsx): written as a saved list is,
// private and replaced only once complete (runtime::TFileWriter), its
// sheet's text deflated as it comes (workbook::TWorkbookWriter): a piece
// of rows at a time, each piece wiped once written, never a whole copy of
// the list.
class TWorkbookFile {
public:
    // `mostSheetBytes`: what the sheet's text comes to at the most.
    TWorkbookFile(const runtime::TFilePath &path, std::uint64_t mostSheetBytes);
    ~TWorkbookFile();
    TWorkbookFile(const TWorkbookFile &) = delete;
    TWorkbookFile &operator=(const TWorkbookFile &) = delete;

    // Text of the sheet that holds no secret: its start, its end.
    bool Write(QByteArrayView sheetText) { return book_.Write(sheetText); }
    // The list's entries as rows of `row`'s making (TPasswordList::AppendRows).
    template <class Row> bool AppendRows(const TPasswordList &list, Row &row) {
        return list.WriteRows(piece_, row,
                              [this](QByteArrayView piece) { return book_.Write(piece); });
    }
    // Ends the workbook and commits the file.
    bool Commit();
    // Whether a failed Commit left the file neither old nor new.
    bool Damaged() const { return writer_.Damaged(); }
    // After a failure, the system's error number of its cause (EFBIG where
    // the sheet grew past its most).
    int Error() const;

private:
    runtime::TFileWriter writer_;
    workbook::TWorkbookWriter book_;
    QByteArray piece_;
};
