#pragma once

#include "cli/CliArguments.h"
#include "cli/ExitStatus.h"

class TNameList;

// Makes the request's passwords and writes them where it asks, a block at a
// time, so that memory stays the same however many are asked for: into a
// file as the window saves it (CR LF, private, replaced at once or not at
// all), to a character device (/dev/null, a terminal) as the shell's >
// would, or to standard output, where a reader that went away (a pipe
// closed by head) ends the output quietly. A failure is said on standard
// error with the system's reason. The passwords are laid out in the
// request's format, paired in order with `names` where there are any.
TExitStatus WritePasswords(const TCliRequest &request, const TNameList *names);

// Writes a text of the program's own (--help, --version) to standard
// output as the user's console or locale shows it; its loss is a failure
// like any other.
TExitStatus WriteText(const QString &text);
