#pragma once

#include "engine/PassSettings.h"
#include "runtime/IniFile.h"

#include <QString>

#include <optional>

// The settings file: the executable's path with its extension (the file
// name's part from its last dot on) replaced by ".ini", or ".ini" appended
// to a file name without a dot.
QString SettingsPathFor(const QString &executablePath);
QByteArray SettingsPathFor(const QByteArray &executablePath);
// The settings file of the running program, beside its executable
// (runtime::ProgramFile), whatever the bytes of its path; never a file in
// some other folder.
runtime::TIniFile ProgramSettingsFile();
// The file `fileName` in the running program's folder, found the same way
// (the command-line program reads the window's settings so).
runtime::TIniFile SettingsFileBesideProgram(const QByteArray &fileName);

// The ten keys of section "Setting" as the file holds them, read at once
// (one open, one read lock, one read), so that they all come from one store;
// each missing or unreadable key takes its default. A LengthKind other than
// 0 or 1 is taken as 0. None when there is no file there that can be read.
std::optional<TPassSettings> ReadSettings(const runtime::TIniFile &iniFile);
// ReadSettings, or every default where there is no file. Never fails.
TPassSettings LoadSettings(const runtime::TIniFile &iniFile);

// Writes the ten keys in order, all of them every time, but LengthKind only
// when there is one. The first write that fails raises EIniFileException and
// ends the store: the keys before it are written, the rest keep their values.
void StoreSettings(runtime::TIniFile &iniFile, const TPassSettings &settings);
