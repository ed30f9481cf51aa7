#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace runtime {

// The program's command line, each argument as bytes in the form that paths
// take (FilePlace.h): as the system passed them on Unix, UTF-8 on Windows
// (read from the wide command line, so that names in any script come
// through).
QList<QByteArray> ProgramArguments(int argc, char *argv[]);

// An argument as text: in the locale's encoding on Unix, UTF-8 on Windows.
QString ArgumentText(QByteArrayView argument);

} // namespace runtime
