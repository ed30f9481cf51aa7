#include "runtime/DirectWrite.h"

#include "runtime/Wipe.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace runtime {

namespace {

TStepFunction directWriteStep = nullptr;

// A write that a signal does not break: one within a page of the file. A
// kill ends a longer write only where it crosses into the next.
constexpr qsizetype kPage = 4096;

// `length` bytes of filler: whole line breaks, a piece of one first where
// the length is not a multiple of it.
void AppendFiller(QByteArray &to, const QByteArray &filler, qsizetype length) {
    to.append(filler.last(length % filler.size()));
    for (qsizetype n = length / filler.size(); n > 0; --n)
        to.append(filler);
}

// Where the line after position `at` of `text` ends (just after its line
// break), or the end of the text.
qsizetype LineEndAfter(QByteArrayView text, qsizetype at) {
    const void *lf = std::memchr(text.data() + at, '\n', std::size_t(text.size() - at));
    return lf == nullptr ? text.size() : static_cast<const char *>(lf) - text.data() + 1;
}

// Where a line of `old` starts, at `at` or after it (its end, or `at`,
// past its end).
qsizetype OldLineStart(QByteArrayView old, qsizetype at) {
    if (at == 0 || at >= old.size())
        return at;
    return old[at - 1] == '\n' ? at : LineEndAfter(old, at);
}

// Writes the new content over the old a few lines at a time, so that what
// the file holds after each write is the new content's first lines, empty
// lines (filler), then the old content's last lines, every line whole: each
// write ends just after a new line and, where the new lines reach into an
// old one, fills the rest of that old line. Each write lies within one page,
// so that a kill never ends one half-way, but for a line that itself
// crosses into the next page (of the new content or of the old), which is
// written by itself, as little as possible before the page ends.
bool WriteInWholeLines(TDirectWriteFile &file, QByteArrayView content, QByteArrayView old,
                       const QByteArray &filler) {
    qsizetype done = 0;   // the new content is written before this
    qsizetype filled = 0; // filler up to here, then the old content
    QByteArray piece;
    piece.reserve(2 * kPage);
    const TWipeOnExit wipePiece(piece);
    // Where a piece of new lines up to `lineEnd` ends, with its filler.
    auto reach = [&](qsizetype lineEnd) {
        return lineEnd <= filled ? lineEnd : OldLineStart(old, lineEnd);
    };
    while (done < content.size()) {
        const qsizetype pageEnd = (done / kPage + 1) * kPage;
        qsizetype end = LineEndAfter(content, done);
        while (end < content.size() && reach(end) <= pageEnd) {
            const qsizetype next = LineEndAfter(content, end);
            if (reach(next) > pageEnd)
                break;
            end = next;
        }
        const qsizetype pieceEnd = reach(end);
        piece.clear();
        piece.append(content.data() + done, end - done);
        AppendFiller(piece, filler, pieceEnd - end);
        DirectWriteStep("piece");
        if (!file.WriteAt(piece, done))
            return false;
        done = end;
        filled = std::max(filled, pieceEnd);
    }
    return true;
}

} // namespace

void SetDirectWriteStepForTesting(TStepFunction step) {
    directWriteStep = step;
}

void DirectWriteStep(const char *name) {
    if (directWriteStep)
        directWriteStep(name);
}

bool WriteOver(TDirectWriteFile &file, QByteArrayView content, QByteArrayView old,
               const TWriteRules &rules) {
    const qsizetype oldSize = old.size();
    const qsizetype newSize = content.size();
    const bool byLines = rules.privateFile;
    const QByteArray filler = rules.filler.isEmpty() ? QByteArray("\n") : rules.filler;
    QByteArray padded;
    const TWipeOnExit wipePadded(padded);
    QByteArrayView written = content;
    if (newSize < oldSize && !byLines) {
        padded.reserve(oldSize);
        padded.append(content);
        AppendFiller(padded, filler, oldSize - newSize);
        written = padded;
    }
    DirectWriteStep("write");
    if (byLines ? !WriteInWholeLines(file, written, old, filler) : !file.WriteAt(written, 0))
        return false;
    DirectWriteStep("sync");
    if (!file.Sync())
        return false;
    if (newSize < oldSize) {
        DirectWriteStep("truncate");
        if (!file.Cut(newSize))
            return false;
        DirectWriteStep("sync");
        if (!file.Sync())
            return false;
    }
    return true;
}

bool PutBack(TDirectWriteFile &file, QByteArrayView old) {
    DirectWriteStep("restore");
    return file.WriteAt(old, 0) && file.Cut(old.size()) && file.Sync();
}

} // namespace runtime
