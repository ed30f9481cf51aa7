#pragma once

#include "cli/CliArguments.h"

#include <optional>

// The words of a request of passphrases, in its word case, into the
// request (with its longest passphrase): the built-in list, or the list
// that --wordlist names, read once from start to end from what its path
// names (a file, a pipe, a named pipe, anything but a folder) or from
// standard input, each line checked as it comes (TWordReader), before any
// passphrase is made. Nothing for a request of passwords.
std::optional<TUsageError> ReadRequestWords(TCliRequest &request);
