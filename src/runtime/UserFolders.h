#pragma once

#include <QByteArray>

#include <optional>

namespace runtime {

// The folder where the user's own settings of `program` belong, as the
// system has it (bytes, '/' between names): on Unix
// $XDG_CONFIG_HOME/<program> where XDG_CONFIG_HOME is an absolute path,
// otherwise ~/.config/<program> (the home from $HOME where that is an
// absolute path, else from the user database); on Windows <Program> in the
// user's roaming application data, with its first letter capitalised, as
// Windows names its folders. None where the system gives no such folder.
std::optional<QByteArray> UserSettingsFolder(const QByteArray &program);

// Makes the folder and every missing folder on the way to it, each the
// user's alone (mode 0700 on Unix; on Windows with the rights that its
// parent passes on, which in the user's profile are the user's). True when
// the folder is there at the end, whoever made it.
bool MakeFolders(const QByteArray &nativePath);

// Whether the system's installer put the running program where it is: on
// Windows, the folder that the program's installer recorded (value
// InstallFolder of HKEY_LOCAL_MACHINE\Software\<Program>, which only an
// administrator may write) is the program's own; on Unix, whose package
// managers keep no record that a program reads, never (a package's build
// says so instead).
bool InstalledBySystemInstaller(const QByteArray &program);

} // namespace runtime
