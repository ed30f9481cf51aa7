#pragma once

#include "runtime/FilePath.h"
#include "runtime/FileWriter.h"
#include "storage/PasswordList.h"

#include <QByteArray>

// A saved password list: every entry followed by CR LF, in the system's
// ANSI code page, which has the entries (printable ASCII) one byte a
// character; where that code page is UTF-8 (Windows), the file starts with
// UTF-8's byte-order mark, as the system's text files do (see
// runtime::NewTextFileMark), and otherwise with the first entry. The
// file is private and replaced only once complete (runtime::TFileWriter), so
// a failed save leaves an earlier file as it was. The entries go to it a
// piece at a time, never as a whole copy of the list, and every piece is
// wiped once written.
//
// sortena-cli's other formats (CSV, JSON) are saved the same way, with a
// start of their own in place of the mark and rows of their own making.
// The end of every line of a saved list (and of every row of its tables).
inline constexpr QByteArrayView kListLineEnd("\r\n");

class TListFile {
public:
    explicit TListFile(const runtime::TFilePath &path);
    TListFile(const runtime::TFilePath &path, QByteArrayView start);
    ~TListFile();
    TListFile(const TListFile &) = delete;
    TListFile &operator=(const TListFile &) = delete;

    // Appends the list's entries; false once anything failed.
    bool Append(const TPasswordList &list);
    // The same as rows of `row`'s making (TPasswordList::AppendRows).
    template <class Row> bool AppendRows(const TPasswordList &list, Row &row) {
        return list.WriteRows(piece_, row,
                              [this](QByteArrayView piece) { return writer_.Write(piece); });
    }
    // Commits the file, with `last` (no secret) at its end.
    bool Commit(QByteArrayView last = {});
    // Whether a failed Commit left the file neither old nor new.
    bool Damaged() const { return writer_.Damaged(); }
    // After a failure, the system's error number of its cause.
    int Error() const { return writer_.Error(); }

private:
    runtime::TFileWriter writer_;
    QByteArray piece_;
};

// Saves the list at `path`: TListFile, Append, Commit.
bool SaveList(const TPasswordList &list, const runtime::TFilePath &path);
