#pragma once

#include "runtime/FilePath.h"
#include "runtime/IniFile.h"

#include <QByteArray>

#include <optional>

// How the running program came to be where it is: a folder of its own that
// its user unpacked or installed (portable), or the system's package
// manager or installer, which owns the program's folder (package).
enum class TInstallKind { Portable, Package };

// Whether the running program was installed by a package: the build says so
// (a package's build), or the system's installer recorded the program's
// folder as its own (Windows).
TInstallKind RunningProgramsInstall(bool builtForPackage);

// What decides where the settings are kept, as found on the machine.
struct TSettingsFacts {
    TInstallKind install = TInstallKind::Portable;
    bool besideKnown = true;    // the program's folder is known
    bool besideExists = false;  // something is at the settings file's name there
    bool besideRefused = false; // neither that file nor a new one there may be written
    bool userKnown = true;      // the user's settings folder is known
    bool userExists = false;    // something is at the settings file's name there
};

enum class TSettingsWhere { Beside, User, Nowhere };

// Where the settings are stored to, and read from at start.
struct TSettingsChoice {
    TSettingsWhere store = TSettingsWhere::Nowhere;
    TSettingsWhere read = TSettingsWhere::Nowhere;
    bool operator==(const TSettingsChoice &) const = default;
};

// The rule. A program installed by a package keeps its settings in the
// user's own folder, always, even for root or an administrator: the
// program's folder is the package manager's. A portable program keeps them
// beside itself; only where neither the file there nor its folder may be
// written does it keep them in the user's folder, and reads them until the
// user's own file exists from the file beside it, where there is one (a
// team's presets in a shared folder). Nowhere where that folder is unknown.
TSettingsChoice ChooseSettingsFiles(const TSettingsFacts &facts);

// The settings files themselves: the one stores go to (the window's
// iniFile) and the one read at start.
struct TSettingsFiles {
    runtime::TIniFile store;
    runtime::TIniFile read;
};

// Where the settings are looked for: the file beside the program (with the
// name shown for it) and the user's settings folder, each where known.
struct TSettingsPlaces {
    std::optional<runtime::TIniFile> beside;
    std::optional<QByteArray> userFolder;
};

// The files the rule chooses among the places, from what is at them now.
// The user's file is made with its folder, the user's alone.
TSettingsFiles SettingsFilesAt(TInstallKind install, const TSettingsPlaces &places);

// The running program's settings files: `beside`, a file beside the program
// (the window's ProgramSettingsFile, which sortena-cli finds as
// SettingsFileBesideProgram("sortena.ini")), or sortena.ini in the user's
// settings folder.
TSettingsFiles ProgramSettingsFiles(TInstallKind install, const runtime::TIniFile &beside);
