#pragma once

#include <QString>

namespace toolkit {

// The application title, the caption of every message box: the executable's
// file name (after the last "/"), cut before its first ".", with every
// character after the first in lower case.
QString ApplicationTitleFor(const QString &executablePath);

// The title of the running program, derived once, when the application
// object is created.
QString ApplicationTitle();

} // namespace toolkit
