#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace runtime {

// The program's command line, each argument as bytes in the form that paths
// take (FilePath.h): as the system passed them on Unix, UTF-8 on Windows
// (read from the wide command line, so that names in any script come
// through).
QList<QByteArray> ProgramArguments(int argc, char *argv[]);

// An argument as text, and back, with nothing lost on the way: arguments
// are UTF-8 on both systems (Qt takes Unix locales as UTF-8, and Windows'
// come so from ProgramArguments); a byte that is no part of a UTF-8
// character, as in a file name of another encoding, becomes the lone
// surrogate U+DC80 + byte, which no text has, and ArgumentBytes makes it
// the byte again. So an argument goes through a parser of text and comes
// out as the bytes it was.
QString ArgumentText(QByteArrayView argument);
QByteArray ArgumentBytes(QStringView text);

} // namespace runtime
