#include "storage/ListFile.h"

#include "runtime/CodePage.h"
#include "runtime/Wipe.h"

namespace {

// The most bytes of the list held outside it at a time.
constexpr qsizetype kPieceBytes = qsizetype(64) * 1024;
constexpr QByteArrayView kLineEnd("\r\n");

} // namespace

TListFile::TListFile(const runtime::TFilePlace &place)
    : writer_(place, runtime::TWriteRules::Private()) {
    piece_.reserve(kPieceBytes);
    // In the system's ANSI code page, which has the entries' bytes as they
    // are (ASCII); where it is UTF-8 (Windows), with UTF-8's byte-order mark.
    writer_.Write(runtime::NewTextFileMark());
}

TListFile::~TListFile() {
    runtime::Wipe(piece_.data(), std::size_t(piece_.capacity()));
}

bool TListFile::Append(const TPasswordList &list) {
    for (qsizetype next = 0; next < list.Count();) {
        piece_.resize(0);
        next = list.AppendLines(piece_, kLineEnd, next);
        const bool written = writer_.Write(piece_);
        runtime::Wipe(piece_.data(), std::size_t(piece_.size()));
        if (!written)
            return false;
    }
    return true;
}

bool TListFile::Commit() {
    return writer_.Commit();
}

bool SaveList(const TPasswordList &list, const runtime::TFilePlace &place) {
    TListFile file(place);
    return file.Append(list) && file.Commit();
}
