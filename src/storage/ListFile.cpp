/*
 * Writes a password list to a private file through one reused buffer: the start bytes first, then
 * the entries, then the commit.
 */
#include "storage/ListFile.h"

#include "runtime/CodePage.h"
#include "runtime/Wipe.h"

namespace {

// The most bytes of the list held outside it at a time.
constexpr qsizetype kPieceBytes = qsizetype(64) * 1024;

} // namespace

TListFile::TListFile(const runtime::TFilePath &path)
    : TListFile(path, runtime::NewTextFileMark()) {}

TListFile::TListFile(const runtime::TFilePath &path, QByteArrayView start)
    : writer_(path, runtime::TWriteRules::Private(kListLineEnd)) {
    // Reserved in full, since a buffer that grew would leave unwiped entries in the memory it gave
    // up.
    piece_.reserve(kPieceBytes);
    writer_.Write(start);
}

TListFile::~TListFile() {
    // Capacity, not size: earlier pieces may have reached past the current end.
    runtime::Wipe(piece_.data(), std::size_t(piece_.capacity()));
}

bool TListFile::Append(const TPasswordList &list) {
    TLineRows lines{kListLineEnd};
    return AppendRows(list, lines);
}

bool TListFile::Commit(QByteArrayView last) {
    return writer_.Commit(last);
}

bool SaveList(const TPasswordList &list, const runtime::TFilePath &path) {
    TListFile file(path);
    return file.Append(list) && file.Commit();
}
