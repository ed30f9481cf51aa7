#pragma once

#include "cli/CliArguments.h"
#include "runtime/IniFile.h"

#include <variant>

// The file the window's settings are read from, as the window finds it:
// beside the program, or in the user's own folder where the program was
// installed by a package or its folder may not be written.
runtime::TIniFile WindowsSettingsFile();

// The settings a run starts from, read once: a file named with --settings,
// which must be there and readable (its absence would quietly give other
// passwords than those asked for); otherwise the window's settings file
// (WindowsSettingsFile), where there is one (with a warning where something
// is there that cannot be read); otherwise the defaults that make passwords
// on the first try.
std::variant<TStoredSettings, TUsageError> StoredSettings(const TCliCommand &command);
