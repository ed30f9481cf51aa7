#pragma once

// sortena-cli's options, a row each: its names, its value's name, its lines
// in --help and how its value is read into the command. The parser, the
// help's option lines and the errors of a value that cannot be read are made
// from these rows (CliArguments), so an option is added as a row here (with
// its translation, its lines in the manual and its tests).

#include "cli/CliCommand.h"

#include <QStringList>

#include <optional>
#include <span>

struct TCliOption {
    // The long name without its dashes ("count"), and the short one's
    // letter ("n"); "" where there is no short one.
    const char *longName;
    const char *letter;
    // The name --help gives its value ("N"); "" for an option that takes
    // none.
    const char *valueName;
    // What --help says of it, in English (QT_TRANSLATE_NOOP in the
    // "SortenaCli" context), its lines apart by '\n': the help puts the
    // first beside the names and the others under it.
    const char *help;
    // Reads the option into the command: all its values, in the order
    // given (none for an option without one); a usage error where they
    // cannot be taken.
    std::optional<TUsageError> (*read)(const QStringList &values, TCliCommand &command);
    // --help and --version answer on their own: where one is given, no
    // other option is read.
    bool answersAlone = false;
    // The long name of an option that cannot be given with it (-l and -r);
    // "" for none. Said as this one is read, before its value.
    const char *notWith = "";
};

// The options in the order --help shows them; they are read in that order
// too, those that answer on their own first.
std::span<const TCliOption> CliOptions();
