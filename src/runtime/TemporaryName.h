#pragma once
// The temporary files that replace a file, named and recognised the same
// way on every system: ".sortena-unsaved-HHHHHHHHHHHHHHHH.NAME" beside the
// file NAME, sixteen random hexadecimal digits after a mark no user would
// choose, the name cut where the whole would pass the system's longest
// name. One that a killed write left behind is removed by a later write of
// the same file once it is stale, and only when it is the user's, still
// marked as unfinished (each system says how) and held by no running write.

#include <QByteArray>
#include <QByteArrayView>

namespace runtime {

// How long a name in a folder may be, and what its length is counted in.
struct TNameLimit {
    enum class TUnits {
        Bytes, // Unix: a name is bytes
        Utf16, // Windows: a name is UTF-16 (the program holds it as UTF-8)
    };
    qsizetype longest;
    TUnits units;
};

// A temporary file younger than this may still be in the making.
constexpr qint64 kTemporaryStaleSeconds = 10;

// A new temporary name for the file `name`, with fresh random digits.
QByteArray NewTemporaryName(const QByteArray &name, TNameLimit limit);

// Whether `entry` is a temporary name of the file `name`.
bool IsTemporaryNameOf(QByteArrayView entry, const QByteArray &name, TNameLimit limit);

// What a system knows of a file found in the target's folder.
struct TFoundFile {
    QByteArrayView name;
    bool regular = false;          // a plain file, not a folder or a link
    bool usersOwn = false;         // the user's
    bool markedUnfinished = false; // as the system marks a temporary file while it is written
    qint64 ageSeconds = 0;         // since it was last written
};

// Whether a found file is a temporary file of the file `name` that a killed
// write left and that may be removed, unless a running write holds it
// (which only the system can tell).
bool IsLeftOverTemporary(const TFoundFile &found, const QByteArray &name, TNameLimit limit);

} // namespace runtime
