#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace runtime {

// Input read once from its start to its end, a piece at a time, so that
// whoever reads it decides how much of it to hold: standard input, or what
// a path names (a file, a pipe, a named pipe, a device), links followed.
// Nothing is ever written to it.
class TInputStream {
public:
    // Standard input: the bytes of a pipe or a file; typed into a console
    // (Windows) the text as UTF-8, up to a line that starts with Ctrl+Z.
    static TInputStream StandardInput();
    // What `path` names, opened for reading (on Unix, a named pipe once a
    // writer opens it too). None where it cannot be opened (errno tells
    // why), and for a folder (EISDIR).
    static std::optional<TInputStream> Open(const QByteArray &path);
    ~TInputStream();
    TInputStream(TInputStream &&other) noexcept;
    TInputStream &operator=(TInputStream &&) = delete;

    // The next bytes, at most `room` of them, into `into`: how many, 0 at
    // the end, -1 where they cannot be read (errno tells why).
    qsizetype Read(char *into, qsizetype room);
    // The bytes a file holds, where it is a file on a disk (what a pipe or
    // a console holds is known only at its end): for room made once.
    std::optional<qint64> Size() const;

    struct TNative;

private:
    explicit TInputStream(std::unique_ptr<TNative> native);
    std::unique_ptr<TNative> native_;
};

} // namespace runtime
