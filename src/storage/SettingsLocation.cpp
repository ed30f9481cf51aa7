#include "storage/SettingsLocation.h"

#include "runtime/ProgramFile.h"
#include "runtime/UserFolders.h"

namespace {

// The program's name among the user's folders, and its settings file's.
const QByteArray kProgram = "sortena";
const QByteArray kSettingsName = "sortena.ini";

} // namespace

TInstallKind RunningProgramsInstall(bool builtForPackage) {
    return builtForPackage || runtime::InstalledBySystemInstaller(kProgram)
               ? TInstallKind::Package
               : TInstallKind::Portable;
}

TSettingsChoice ChooseSettingsFiles(const TSettingsFacts &facts) {
    using enum TSettingsWhere;
    if (facts.install == TInstallKind::Package) {
        const TSettingsWhere user = facts.userKnown ? User : Nowhere;
        return {user, user};
    }
    if (facts.besideKnown && !facts.besideRefused)
        return {Beside, Beside};
    // Not to be written beside the program: the user's folder, where there
    // is one; otherwise the file beside the program all the same, whose
    // store then says that it cannot be written.
    if (!facts.userKnown) {
        const TSettingsWhere beside = facts.besideKnown ? Beside : Nowhere;
        return {beside, beside};
    }
    if (facts.userExists || !facts.besideKnown || !facts.besideExists)
        return {User, User};
    return {User, Beside};
}

TSettingsFiles SettingsFilesAt(TInstallKind install, const TSettingsPlaces &places) {
    const std::optional<runtime::TIniFile> user =
        places.userFolder ? std::optional(runtime::TIniFile(
                                runtime::TFilePath{{}, *places.userFolder, kSettingsName},
                                runtime::PathText(*places.userFolder + '/' + kSettingsName),
                                runtime::TIniFileRules::UsersOwn()))
                          : std::nullopt;
    const std::optional<runtime::TIniFile> &beside = places.beside;

    TSettingsFacts facts;
    facts.install = install;
    facts.userKnown = user.has_value();
    facts.userExists = user && runtime::SomethingAt(user->FilePath());
    facts.besideKnown = beside && !beside->FilePath().name.isEmpty();
    // Where the program's folder is the package manager's, nothing is
    // looked for there.
    if (facts.besideKnown && install == TInstallKind::Portable) {
        facts.besideExists = runtime::SomethingAt(beside->FilePath());
        facts.besideRefused = runtime::WritingRefused(beside->FilePath());
    }

    const TSettingsChoice choice = ChooseSettingsFiles(facts);
    const auto file = [&](TSettingsWhere where) {
        switch (where) {
        case TSettingsWhere::Beside:
            return *beside;
        case TSettingsWhere::User:
            return *user;
        case TSettingsWhere::Nowhere:
            break;
        }
        return runtime::TIniFile(runtime::TFilePath{}, QString::fromLatin1(kSettingsName));
    };
    return {file(choice.store), file(choice.read)};
}

TSettingsFiles ProgramSettingsFiles(TInstallKind install, const runtime::TIniFile &beside) {
    TSettingsPlaces places;
    if (!runtime::ProgramFile().path.isEmpty())
        places.beside = beside;
    places.userFolder = runtime::UserSettingsFolder(kProgram);
    return SettingsFilesAt(install, places);
}
