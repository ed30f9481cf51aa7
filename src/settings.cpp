#include "settings.h"

#include "runtime/IniFile.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <climits>
#include <optional>

namespace {

constexpr QStringView kSection = u"Setting";

} // namespace

QByteArray SettingsPathFor(const QByteArray &executablePath) {
    const qsizetype nameStart = executablePath.lastIndexOf('/') + 1;
    const qsizetype dot = executablePath.lastIndexOf('.');
    const qsizetype extension = dot >= nameStart ? dot : executablePath.size();
    return executablePath.first(extension) + ".ini";
}

QString SettingsPathFor(const QString &executablePath) {
    return QFile::decodeName(SettingsPathFor(QFile::encodeName(executablePath)));
}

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

// The file at `pathFor(executable path)`, the executable found as
// ProgramSettingsFile describes.
template <class PathFor> runtime::TIniFile FileForProgram(PathFor &&pathFor) {
    // The executable's own path, as the system has it: bytes that need not
    // be valid UTF-8.
    if (const std::optional<QByteArray> exe = ReadLink("/proc/self/exe");
        exe && exe->startsWith('/')) {
        const QByteArray path = pathFor(*exe);
        return runtime::TIniFile(runtime::TFilePlace::FromNativePath(path),
                                 QFile::decodeName(path));
    }
    // A path too long to be read back whole: the folder is reached from
    // where the program was started, by the command that started it, and
    // held open.
    const QByteArray command = StartCommand();
    if (command.contains('/')) {
        const QByteArray path = pathFor(command);
        runtime::TFilePlace place = runtime::TFilePlace::FromNativePath(path);
        place.folder = runtime::TFolder::Open(place.folderPath);
        if (place.folder)
            return runtime::TIniFile(place, QFile::decodeName(path));
    }
    const QString exe = QCoreApplication::applicationFilePath();
    if (exe.startsWith(u'/'))
        return runtime::TIniFile(QFile::decodeName(pathFor(QFile::encodeName(exe))));
    // Nowhere to keep the settings: reads give the defaults and a store
    // fails with the message, never a file in some other folder.
    return runtime::TIniFile(runtime::TFilePlace{}, QStringLiteral("sortena.ini"));
}

} // namespace

runtime::TIniFile ProgramSettingsFile() {
    return FileForProgram([](const QByteArray &exe) { return SettingsPathFor(exe); });
}

runtime::TIniFile SettingsFileBesideProgram(const QByteArray &fileName) {
    return FileForProgram([&fileName](const QByteArray &exe) {
        return exe.first(exe.lastIndexOf('/') + 1) + fileName;
    });
}

TPassSettings LoadSettings(const runtime::TIniFile &iniFile) {
    const TPassSettings defaults;
    TPassSettings s;
    s.Char1 = iniFile.ReadBool(kSection, u"Char1", defaults.Char1);
    s.Char2 = iniFile.ReadBool(kSection, u"Char2", defaults.Char2);
    s.Char3 = iniFile.ReadBool(kSection, u"Char3", defaults.Char3);
    s.Char4 = iniFile.ReadBool(kSection, u"Char4", defaults.Char4);
    s.ExclusionChar = iniFile.ReadString(kSection, u"ExclusionChar", defaults.ExclusionChar);
    const std::int32_t kind = iniFile.ReadInteger(kSection, u"LengthKind", *defaults.LengthKind);
    s.LengthKind = kind == 0 || kind == 1 ? kind : *defaults.LengthKind;
    s.PasswordLengthFixed =
        iniFile.ReadInteger(kSection, u"PasswordLengthFixed", defaults.PasswordLengthFixed);
    s.PasswordLengthStart =
        iniFile.ReadInteger(kSection, u"PasswordLengthStart", defaults.PasswordLengthStart);
    s.PasswordLengthEnd =
        iniFile.ReadInteger(kSection, u"PasswordLengthEnd", defaults.PasswordLengthEnd);
    s.Output = iniFile.ReadInteger(kSection, u"Output", defaults.Output);
    return s;
}

void StoreSettings(runtime::TIniFile &iniFile, const TPassSettings &settings) {
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<std::pair<QString, QString>> values = {
        {QStringLiteral("Char1"), flag(settings.Char1)},
        {QStringLiteral("Char2"), flag(settings.Char2)},
        {QStringLiteral("Char3"), flag(settings.Char3)},
        {QStringLiteral("Char4"), flag(settings.Char4)},
        {QStringLiteral("ExclusionChar"), settings.ExclusionChar},
    };
    if (settings.LengthKind)
        values.append({QStringLiteral("LengthKind"), QString::number(*settings.LengthKind)});
    values.append(
        {QStringLiteral("PasswordLengthFixed"), QString::number(settings.PasswordLengthFixed)});
    values.append(
        {QStringLiteral("PasswordLengthStart"), QString::number(settings.PasswordLengthStart)});
    values.append(
        {QStringLiteral("PasswordLengthEnd"), QString::number(settings.PasswordLengthEnd)});
    values.append({QStringLiteral("Output"), QString::number(settings.Output)});
    // One replacement of the file for the whole store; a failure leaves the
    // keys before the failing one written and the rest as they were.
    iniFile.WriteStrings(kSection, values);
}
