#pragma once

#include "runtime/IniFile.h"

#include <QString>

#include <cstdint>
#include <optional>

// The ten user settings, one field per settings key, each named as its key.
// The initial values are the defaults that a missing key falls back to.
struct TPassSettings {
    bool Char1 = false; // lowercase letters
    bool Char2 = false; // uppercase letters
    bool Char3 = false; // digits
    bool Char4 = false; // symbols
    QString ExclusionChar;
    // 0 fixed length, 1 length range; absent when the window has neither
    // length kind selected.
    std::optional<std::int32_t> LengthKind = 0;
    std::int32_t PasswordLengthFixed = 8;
    std::int32_t PasswordLengthStart = 8;
    std::int32_t PasswordLengthEnd = 128;
    std::int32_t Output = 50;

    bool operator==(const TPassSettings &) const = default;
};

// The limits of the window's fields for the lengths and the count; the
// command line takes the stored settings within them too.
inline constexpr std::int32_t kPasswordLengthLow = 8;
inline constexpr std::int32_t kPasswordLengthHigh = 128;
inline constexpr std::int32_t kOutputLow = 1;
inline constexpr std::int32_t kOutputHigh = 50000;

// The settings file: the executable's path with its extension (the file
// name's part from its last dot on) replaced by ".ini", or ".ini" appended
// to a file name without a dot.
QString SettingsPathFor(const QString &executablePath);
QByteArray SettingsPathFor(const QByteArray &executablePath);
// The settings file of the running program, beside its executable, found
// through the system (/proc/self/exe) whatever the bytes of its path; never
// a file in some other folder.
runtime::TIniFile ProgramSettingsFile();
// The file `fileName` in the running program's folder, found the same way
// (the command-line program reads the window's settings so).
runtime::TIniFile SettingsFileBesideProgram(const QByteArray &fileName);

// Reads the ten keys of section "Setting", in order; each missing or
// unreadable key takes its default. A LengthKind other than 0 or 1 is taken
// as 0. Never fails.
TPassSettings LoadSettings(const runtime::TIniFile &iniFile);

// Writes the ten keys in order, all of them every time, but LengthKind only
// when there is one. The first write that fails raises EIniFileException and
// ends the store: the keys before it are written, the rest keep their values.
void StoreSettings(runtime::TIniFile &iniFile, const TPassSettings &settings);
