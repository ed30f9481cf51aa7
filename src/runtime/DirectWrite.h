#pragma once
// A file written where it stands (a folder that admits no new file, a file
// with other names), the same on every system: the new content goes over
// the old so that a kill or a power cut at any moment leaves whole lines,
// and the old bytes go back where anything fails. Each system opens the
// file, reads the old bytes, makes room and keeps signals or its own
// guards around it; what is written when is decided here.

#include "runtime/FileWriter.h"
#include "runtime/WriteTarget.h"

#include <QByteArrayView>

namespace runtime {

// The open file as each system writes it; each call false with errno set
// when it fails.
class TDirectWriteFile {
public:
    virtual ~TDirectWriteFile() = default;
    virtual bool WriteAt(QByteArrayView bytes, qint64 at) = 0;
    // Until the bytes are on the disk.
    virtual bool Sync() = 0;
    // Cuts the file to `size` bytes.
    virtual bool Cut(qint64 size) = 0;
};

// Tells a test which step of a direct write comes next.
void DirectWriteStep(const char *name);

// Writes `content` over the file that holds `old`: a list of passwords (a
// private file) a few whole lines at a time, other content shorter than the
// old padded to the old size with the rules' filler in one write, so that
// the file reads as the new content before it is cut; synced, cut, synced.
// False (errno set) where any of it fails; PutBack then restores the file.
bool WriteOver(TDirectWriteFile &file, QByteArrayView content, QByteArrayView old,
               const TWriteRules &rules);

// Writes the old bytes back and cuts the file to them, synced.
bool PutBack(TDirectWriteFile &file, QByteArrayView old);

} // namespace runtime
