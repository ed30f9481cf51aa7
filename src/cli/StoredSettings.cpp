#include "cli/StoredSettings.h"

#include "cli/CliText.h"
#include "runtime/FilePlace.h"
#include "runtime/IniFile.h"
#include "runtime/ProgramArguments.h"
#include "storage/settings.h"

std::variant<TStoredSettings, TUsageError> StoredSettings(const TCliCommand &command) {
    if (command.settingsFile) {
        const QString &path = *command.settingsFile;
        const runtime::TIniFile file(
            runtime::TFilePlace::FromNativePath(runtime::ArgumentBytes(path)), path);
        if (const std::optional<TPassSettings> read = ReadSettings(file))
            return TStoredSettings{*read, path};
        return TUsageError{SortenaCli::tr("The settings file cannot be read: %1").arg(path)};
    }
    const runtime::TIniFile beside = SettingsFileBesideProgram("sortena.ini");
    if (const std::optional<TPassSettings> read = ReadSettings(beside))
        return TStoredSettings{*read, beside.FileName()};
    if (runtime::SomethingAt(beside.Place()))
        Complain(SortenaCli::tr("Warning: %1 cannot be read; the defaults are used.")
                     .arg(beside.FileName()));
    return TStoredSettings{FirstTryDefaults(), std::nullopt};
}
