#pragma once

// The input of a list that sortena-cli reads (--names, --wordlist): what a
// path names (a file, a pipe, a named pipe, anything but a folder), or
// standard input for "-", read once from its start to its end a piece at a
// time, so that whoever checks it holds only what it keeps.

#include "cli/CliCommand.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The usage errors of an input that cannot be read, in English (marked
// with QT_TRANSLATE_NOOP in the "SortenaCli" context): from standard input
// (%1 the reason), a folder (%1 its name), a file (%1 its name, %2 the
// reason).
struct TListInputTexts {
    const char *standardInput;
    const char *folder;
    const char *file;
};

// Reads what `path` names ("-": standard input), called `source` in the
// messages, handing each piece to `take` until it returns false; `reserve`
// is given the bytes of a file on a disk first, where they are known (and
// fewer than 2^40). A
// usage error in `texts`' words where the input cannot be opened or read.
std::optional<TUsageError> ReadListInput(const QByteArray &path, const QString &source,
                                         const TListInputTexts &texts,
                                         const std::function<void(qint64)> &reserve,
                                         const std::function<bool(QByteArrayView)> &take);
