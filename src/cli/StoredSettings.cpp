/*
 * Finds the settings file for a run and falls back to defaults only where the user named no file.
 * The path returned with the settings tells where they came from.
 */
#include "cli/StoredSettings.h"

#include "cli/CliText.h"
#include "product/BuildSettings.h"
#include "runtime/FilePath.h"
#include "runtime/IniFile.h"
#include "runtime/ProgramArguments.h"
#include "storage/SettingsLocation.h"
#include "storage/settings.h"

runtime::TIniFile WindowsSettingsFile() {
    return ProgramSettingsFiles(RunningProgramsInstall(SORTENA_PACKAGE),
                                SettingsFileBesideProgram("sortena.ini"))
        .read;
}

std::variant<TStoredSettings, TUsageError> StoredSettings(const TCliCommand &command) {
    if (command.settingsFile) {
        const QString &path = *command.settingsFile;
        const runtime::TIniFile file(
            runtime::TFilePath::FromNativePath(runtime::ArgumentBytes(path)), path);
        if (const std::optional<TPassSettings> read = ReadSettings(file))
            return TStoredSettings{*read, path};
        // No fallback here: a named file that cannot be read ends in an error.
        return TUsageError{SortenaCli::tr("The settings file cannot be read: %1").arg(path)};
    }
    const runtime::TIniFile stored = WindowsSettingsFile();
    if (const std::optional<TPassSettings> read = ReadSettings(stored))
        return TStoredSettings{*read, stored.FileName()};
    // A file that is simply absent is normal and passes without a word; only something present but
    // unreadable earns the warning.
    if (runtime::SomethingAt(stored.FilePath()))
        Complain(SortenaCli::tr("Warning: %1 cannot be read; the defaults are used.")
                     .arg(stored.FileName()));
    // No path, as these settings come from no file.
    return TStoredSettings{FirstTryDefaults(), std::nullopt};
}
