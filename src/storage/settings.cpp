#include "storage/settings.h"

#include "runtime/IniFile.h"
#include "runtime/ProgramFile.h"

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
    return runtime::PathText(SettingsPathFor(runtime::NativePath(executablePath)));
}

namespace {

// The file `name` in the running program's folder, shown by its path.
runtime::TIniFile FileBesideProgram(const QByteArray &name) {
    const runtime::TProgramFile &program = runtime::ProgramFile();
    if (program.path.isEmpty())
        return runtime::TIniFile(runtime::TFilePlace{}, QStringLiteral("sortena.ini"));
    runtime::TFilePlace place = program.place;
    place.name = name;
    const QByteArray folder = program.path.first(program.path.size() - program.place.name.size());
    return runtime::TIniFile(place, runtime::PathText(folder + name));
}

} // namespace

runtime::TIniFile ProgramSettingsFile() {
    return FileBesideProgram(SettingsPathFor(runtime::ProgramFile().place.name));
}

runtime::TIniFile SettingsFileBesideProgram(const QByteArray &fileName) {
    return FileBesideProgram(fileName);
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
