#include "runtime/ProgramFile.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <climits>
#include <optional>

namespace runtime {

namespace {

// The link's target as bytes, whatever they are; none when it cannot be read
// (a path longer than the system returns).
std::optional<QByteArray> ReadLink(const char *link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(link, target.data(), std::size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return std::nullopt;
    target.truncate(n);
    return target;
}

// The first argument the program was started with, as bytes.
QByteArray StartCommand() {
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = cmdline.readAll();
    return all.left(all.indexOf('\0'));
}

TProgramFile FindProgramFile() {
    // The executable's own path, as the system has it.
    if (const std::optional<QByteArray> exe = ReadLink("/proc/self/exe");
        exe && exe->startsWith('/'))
        return {TFilePath::FromNativePath(*exe), *exe};
    // A path too long to be read back whole: the folder is reached from
    // where the program was started, by the command that started it, and
    // held open.
    if (const QByteArray command = StartCommand(); command.contains('/')) {
        TFilePath file = TFilePath::FromNativePath(command);
        file.directory = TDirectory::Open(file.directoryPath);
        if (file.directory)
            return {file, command};
    }
    // What the application object found, where there is one.
    if (QCoreApplication::instance()) {
        const QByteArray exe = QFile::encodeName(QCoreApplication::applicationFilePath());
        if (exe.startsWith('/'))
            return {TFilePath::FromNativePath(exe), exe};
    }
    return {};
}

} // namespace

const TProgramFile &ProgramFile() {
    static const TProgramFile file = FindProgramFile();
    return file;
}

} // namespace runtime
