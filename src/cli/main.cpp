// sortena-cli: the window's passwords from a script. The same run, settings
// file and file writing as the window; its defaults are the settings the
// window stores (sortena.ini), each overridden by an option. Installed by a
// package or the installer, the program finds them in the user's own folder
// (~/.config/sortena, %APPDATA%\Sortena); in a folder of its own, beside
// it, or in the user's folder where that folder may not be written. It
// never writes the settings file. Its texts are English, translated into
// the user's language where a translation is compiled in (Japanese).
#include "cli/CliArguments.h"
#include "cli/CliLanguage.h"
#include "cli/CliText.h"
#include "cli/ExitStatus.h"
#include "cli/NamesInput.h"
#include "cli/PasswordOutput.h"
#include "cli/StoredSettings.h"
#include "cli/WordsInput.h"
#include "product/BuildSettings.h"
#include "runtime/Process.h"
#include "runtime/ProgramArguments.h"

#include <QTranslator>

#include <clocale>
#include <exception>

namespace {

// A usage error: what is wrong, and where to read how it goes.
TExitStatus Usage(const TUsageError &error) {
    Complain(error.message);
    Say(SortenaCli::tr("Run sortena-cli --help for how to use it."));
    return kUsage;
}

TExitStatus Run(const QList<QByteArray> &arguments) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto *error = std::get_if<TUsageError>(&parsed))
        return Usage(*error);
    const TCliCommand &command = std::get<TCliCommand>(parsed);
    switch (command.action) {
    case TCliCommand::TAction::Help:
        return WriteText(HelpText(command.settingsFile.value_or(WindowsSettingsFile().FileName())));
    case TCliCommand::TAction::Version:
        return WriteText(QStringLiteral("sortena-cli " SORTENA_VERSION "\n"));
    case TCliCommand::TAction::Generate:
    case TCliCommand::TAction::Entropy:
        break;
    }
    const auto stored = StoredSettings(command);
    if (const auto *error = std::get_if<TUsageError>(&stored))
        return Usage(*error);
    auto made = MakeRequest(command, std::get<TStoredSettings>(stored));
    if (const auto *error = std::get_if<TUsageError>(&made))
        return Usage(*error);
    TCliRequest &request = std::get<TCliRequest>(made);
    if (const std::optional<TUsageError> error = ReadRequestWords(request))
        return Usage(*error);
    if (command.action == TCliCommand::TAction::Entropy)
        return WriteText(StrengthText(request));
    const auto names = ReadRequestNames(request, command.count);
    if (const auto *error = std::get_if<TUsageError>(&names))
        return Usage(*error);
    const std::optional<TNameList> &list = std::get<std::optional<TNameList>>(names);
    if (list)
        request.count = list->Count();
    // Now that the count and the words are known.
    if (const std::optional<TUsageError> error = UniqueRefused(request))
        return Usage(*error);
    return WritePasswords(request, list ? &*list : nullptr);
}

} // namespace

int main(int argc, char *argv[]) {
    // Before any password exists: no core file, no dumping of the process.
    runtime::ProtectProcessMemory();
    runtime::IgnoreWriteSignals();
    // No application object: a run needs none of its event loop, and it
    // costs a sixth of the start (measured with perf stat). The locale is
    // the user's, for the C library's reasons and the encoding of names.
    std::setlocale(LC_ALL, "");
    const QList<QByteArray> arguments = runtime::ProgramArguments(argc, argv);
    // The user's language, as LANGUAGE, LC_ALL, LC_MESSAGES and LANG give it.
    QTranslator translator;
    if (LoadCliTranslation(translator, CliLanguages()))
        SetCliTranslator(&translator);
    // Whatever a run throws (no memory left) ends it here, with the lists'
    // buffers wiped on the way out.
    try {
        return Run(arguments);
    } catch (const std::exception &e) {
        Complain(QString::fromLocal8Bit(e.what()));
        return kWriteFailed;
    }
}
