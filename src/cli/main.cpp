// sortena-cli: the window's passwords from a script. The same run, settings
// file and file writing as the window; its defaults are the settings the
// window stores beside it (sortena.ini), each overridden by an option. It
// never writes the settings file. Its texts are English, translated into
// the user's language where a translation is compiled in (Japanese).
#include "cli/CliArguments.h"
#include "cli/CliText.h"
#include "engine/generator.h"
#include "product/BuildSettings.h"
#include "runtime/FilePlace.h"
#include "runtime/IniFile.h"
#include "runtime/Process.h"
#include "runtime/ProgramArguments.h"
#include "runtime/StandardStreams.h"
#include "runtime/Wipe.h"
#include "storage/ListFile.h"
#include "storage/PasswordList.h"
#include "storage/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

namespace {

// The text made and written at a time: the memory stays the same however
// many passwords are asked for, the writes are large, and the buffers stay
// small enough for the processor's cache (larger blocks are slower).
constexpr std::int32_t kBlockBytes = 256 * 1024;

enum TExit { kDone = 0, kWriteFailed = 1, kUsage = 2 };

void Say(const QString &text) {
    runtime::WriteStandardError(text.toLocal8Bit() + '\n');
}

// The system's reason for an error number, in the user's language where the
// C library has it.
QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

// A usage error: what is wrong, and where to read how it goes.
int Usage(const TUsageError &error) {
    Say(QStringLiteral("sortena-cli: ") + error.message);
    Say(SortenaCli::tr("Run sortena-cli --help for how to use it."));
    return kUsage;
}

// Makes the request's passwords a block at a time into one list, handing
// each block to `take`; stops where `take` returns false.
template <class Take> bool MakeBlocks(const TCliRequest &request, Take &&take) {
    TPassSettings settings = request.settings;
    const std::int32_t longest = LongestPassword(settings);
    const auto block = std::int32_t(kBlockBytes / (longest + 2));
    TPasswordList list;
    for (std::int64_t left = request.count; left > 0;) {
        const auto now = std::int32_t(std::min<std::int64_t>(left, block));
        list.Clear();
        settings.Output = now;
        CreatePasswords(settings, list);
        if (!take(list))
            return false;
        left -= now;
    }
    return true;
}

// One password a line to `write`, a block of lines at a time; a reader that
// went away (a pipe closed by head) ends the output quietly.
template <class Write>
runtime::TStreamWrite WriteLines(const TCliRequest &request, QByteArrayView lineEnd,
                                 Write &&write) {
    // Room for a block, or for all of a shorter run: a whole block's room
    // would be touched for nothing when it is wiped.
    const std::int64_t all = request.count * (LongestPassword(request.settings) + lineEnd.size());
    QByteArray text;
    text.reserve(qsizetype(std::min<std::int64_t>(kBlockBytes, all)));
    const runtime::TWipeOnExit wipe(text);
    runtime::TStreamWrite result = runtime::TStreamWrite::Written;
    MakeBlocks(request, [&](const TPasswordList &list) {
        for (qsizetype next = 0; next < list.Count() && result == runtime::TStreamWrite::Written;) {
            text.resize(0);
            next = list.AppendLines(text, lineEnd, next);
            result = write(QByteArrayView(text));
            runtime::Wipe(text.data(), std::size_t(text.size()));
        }
        return result == runtime::TStreamWrite::Written;
    });
    return result;
}

int WriteFailed(const QString &path, int error) {
    Say(QStringLiteral("sortena-cli: ") +
        SortenaCli::tr("The passwords could not be saved to %1: %2").arg(path, Reason(error)));
    return kWriteFailed;
}

// As the window saves: CR LF, private, replaced at once or not at all. A
// character device (/dev/null, a terminal) is written to as the shell's >
// would, with the lines of a saved list.
int WriteFile(const TCliRequest &request) {
    const QString &path = *request.output;
    if (std::optional<runtime::TDeviceOutput> device =
            runtime::TDeviceOutput::Open(request.outputPath)) {
        const runtime::TStreamWrite result = WriteLines(
            request, "\r\n", [&device](QByteArrayView text) { return device->Write(text); });
        return result == runtime::TStreamWrite::Written ? kDone : WriteFailed(path, errno);
    } else if (errno != 0) {
        return WriteFailed(path, errno);
    }
    TListFile file(runtime::TFilePlace::FromNativePath(request.outputPath));
    if (MakeBlocks(request, [&file](const TPasswordList &list) { return file.Append(list); }) &&
        file.Commit())
        return kDone;
    WriteFailed(path, file.Error());
    if (file.Damaged())
        Say(QStringLiteral("sortena-cli: ") +
            SortenaCli::tr("The old content of %1 could not be put back; the file may be damaged.")
                .arg(path));
    return kWriteFailed;
}

int WriteStandardOutput(const TCliRequest &request) {
    const runtime::TStreamWrite result =
        WriteLines(request, request.lineEnd,
                   [](QByteArrayView text) { return runtime::WriteStandardOutput(text); });
    if (result == runtime::TStreamWrite::Failed) {
        Say(QStringLiteral("sortena-cli: ") +
            SortenaCli::tr("Standard output cannot be written: %1").arg(Reason(errno)));
        return kWriteFailed;
    }
    return kDone;
}

// --help and --version: a text whose loss is a failure like any other.
int Print(const QByteArray &text) {
    if (runtime::WriteStandardOutput(text) == runtime::TStreamWrite::Failed) {
        Say(QStringLiteral("sortena-cli: ") +
            SortenaCli::tr("Standard output cannot be written: %1").arg(Reason(errno)));
        return kWriteFailed;
    }
    return kDone;
}

// The settings a run starts from: a file named with --settings, which must
// be there; otherwise the window's file beside the program, where there is
// one; otherwise the defaults that make passwords on the first try.
std::variant<TStoredSettings, TUsageError> StoredSettings(const TCliCommand &command) {
    if (command.settingsFile) {
        // Its absence would quietly give other passwords than those asked for.
        const QString &path = *command.settingsFile;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return TUsageError{SortenaCli::tr("The settings file cannot be read: %1").arg(path)};
        return TStoredSettings{LoadSettings(runtime::TIniFile(path)), path};
    }
    const runtime::TIniFile beside = SettingsFileBesideProgram("sortena.ini");
    if (runtime::ReadRegularFile(beside.Place()))
        return TStoredSettings{LoadSettings(beside), beside.FileName()};
    if (runtime::SomethingAt(beside.Place()))
        Say(QStringLiteral("sortena-cli: ") +
            SortenaCli::tr("Warning: %1 cannot be read; the defaults are used.")
                .arg(beside.FileName()));
    return TStoredSettings{FirstTryDefaults(), std::nullopt};
}

int Run(const QList<QByteArray> &arguments) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto *error = std::get_if<TUsageError>(&parsed))
        return Usage(*error);
    const TCliCommand &command = std::get<TCliCommand>(parsed);
    switch (command.action) {
    case TCliCommand::TAction::Help:
        return Print(HelpText().toLocal8Bit());
    case TCliCommand::TAction::Version:
        return Print("sortena-cli " SORTENA_VERSION "\n");
    case TCliCommand::TAction::Generate:
        break;
    }
    const auto stored = StoredSettings(command);
    if (const auto *error = std::get_if<TUsageError>(&stored))
        return Usage(*error);
    const auto request = MakeRequest(command, std::get<TStoredSettings>(stored));
    if (const auto *error = std::get_if<TUsageError>(&request))
        return Usage(*error);
    const TCliRequest &run = std::get<TCliRequest>(request);
    return run.output ? WriteFile(run) : WriteStandardOutput(run);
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
    if (translator.load(QLocale::system(), QStringLiteral("sortena-cli"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        SetCliTranslator(&translator);
    // Whatever a run throws (no memory left) ends it here, with the lists'
    // buffers wiped on the way out.
    try {
        return Run(arguments);
    } catch (const std::exception &e) {
        Say(QStringLiteral("sortena-cli: ") + QString::fromLocal8Bit(e.what()));
        return kWriteFailed;
    }
}
