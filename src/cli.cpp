// sortena-cli: the window's passwords from a script. The same run, settings
// file and file writing as the window; its defaults are the settings the
// window stores beside it (sortena.ini), each overridden by an option. It
// never writes the settings file.
#include "BuildSettings.h"
#include "CliArguments.h"
#include "ListFile.h"
#include "PasswordList.h"
#include "generator.h"
#include "runtime/FilePlace.h"
#include "runtime/IniFile.h"
#include "runtime/Process.h"
#include "runtime/StandardStreams.h"
#include "runtime/Wipe.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <cstdint>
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

// A usage error: what is wrong, and where to read how it goes.
int Usage(const TUsageError &error) {
    Say(QStringLiteral("sortena-cli: ") + error.message);
    Say(QStringLiteral("使い方は sortena-cli --help で表示されます。"));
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

// As the window saves: CR LF, private, replaced at once or not at all.
int WriteFile(const TCliRequest &request) {
    TListFile file(runtime::TFilePlace::FromPath(*request.output));
    if (MakeBlocks(request, [&file](const TPasswordList &list) { return file.Append(list); }) &&
        file.Commit())
        return kDone;
    Say(QStringLiteral("sortena-cli: 出力結果の保存に失敗しました: %1").arg(*request.output));
    if (file.Damaged())
        Say(QStringLiteral("sortena-cli: 元の内容に戻せませんでした。ファイルが壊れている"
                           "可能性があります: %1")
                .arg(*request.output));
    return kWriteFailed;
}

// One password a line; a reader that went away (a pipe closed by head)
// ends the output quietly.
int WriteStandardOutput(const TCliRequest &request) {
    QByteArray text;
    text.reserve(kBlockBytes);
    const runtime::TWipeOnExit wipe(text);
    runtime::TStreamWrite result = runtime::TStreamWrite::Written;
    MakeBlocks(request, [&](const TPasswordList &list) {
        for (qsizetype next = 0; next < list.Count() && result == runtime::TStreamWrite::Written;) {
            text.resize(0);
            next = list.AppendLines(text, request.lineEnd, next);
            result = runtime::WriteStandardOutput(text);
            runtime::Wipe(text.data(), std::size_t(text.size()));
        }
        return result == runtime::TStreamWrite::Written;
    });
    if (result == runtime::TStreamWrite::Failed) {
        Say(QStringLiteral("sortena-cli: 標準出力に書き込めません。"));
        return kWriteFailed;
    }
    return kDone;
}

int Run(const QStringList &arguments) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto *error = std::get_if<TUsageError>(&parsed))
        return Usage(*error);
    const TCliCommand &command = std::get<TCliCommand>(parsed);
    switch (command.action) {
    case TCliCommand::TAction::Help:
        runtime::WriteStandardOutput(HelpText().toLocal8Bit());
        return kDone;
    case TCliCommand::TAction::Version:
        runtime::WriteStandardOutput("sortena-cli " SORTENA_VERSION "\n");
        return kDone;
    case TCliCommand::TAction::Generate:
        break;
    }

    // The window's settings, then the options over them.
    std::optional<runtime::TIniFile> ini;
    if (command.settingsFile) {
        // A file asked for by name must be there: its absence would quietly
        // give other passwords than those asked for.
        const QString &path = *command.settingsFile;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return Usage({QStringLiteral("設定ファイルを読めません: %1").arg(path)});
        ini.emplace(path);
    } else {
        // The settings file the window stores beside the program.
        ini.emplace(SettingsFileBesideProgram("sortena.ini"));
    }
    const auto request = MakeRequest(command, LoadSettings(*ini));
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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sortena-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORTENA_VERSION));
    // Whatever a run throws (no memory left) ends it here, with the lists'
    // buffers wiped on the way out.
    try {
        return Run(QCoreApplication::arguments());
    } catch (const std::exception &e) {
        Say(QStringLiteral("sortena-cli: ") + QString::fromLocal8Bit(e.what()));
        return kWriteFailed;
    }
}
