#pragma once

#include "cli/CliArguments.h"

#include <variant>

// The settings a run starts from, read once: a file named with --settings,
// which must be there and readable (its absence would quietly give other
// passwords than those asked for); otherwise the window's sortena.ini beside
// the program, where there is one (with a warning where something is there
// that cannot be read); otherwise the defaults that make passwords on the
// first try.
std::variant<TStoredSettings, TUsageError> StoredSettings(const TCliCommand &command);
