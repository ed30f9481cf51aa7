#pragma once

#include "cli/CliArguments.h"
#include "cli/NameList.h"

#include <cstdint>
#include <optional>
#include <variant>

// The names a request pairs with its passwords (--names), read once from
// start to end from what their path names (a file, a pipe, a named pipe,
// anything but a folder) or from standard input, each line checked as it
// comes, in the format's rules, before any password is made: none where it
// asks for none. A count given with them (-n) must be theirs.
std::variant<std::optional<TNameList>, TUsageError>
ReadRequestNames(const TCliRequest &request, std::optional<std::int64_t> countGiven);
