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
    writer_.Write(runtime::NewTextFileMark());
}

TListFile::~TListFile() {
    runtime::Wipe(piece_.data(), std::size_t(piece_.capacity()));
}

bool TListFile::Append(const TPasswordList &list) {
    return list.WriteLines(piece_, kLineEnd,
                           [this](QByteArrayView piece) { return writer_.Write(piece); });
}

bool TListFile::Commit() {
    return writer_.Commit();
}

bool SaveList(const TPasswordList &list, const runtime::TFilePlace &place) {
    TListFile file(place);
    return file.Append(list) && file.Commit();
}
