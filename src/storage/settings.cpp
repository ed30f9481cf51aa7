/*
 * Finds the settings file beside the executable and carries TPassSettings to and from one section
 * of it. The path functions work on the native bytes, and text is made from them for display or
 * for callers that want a QString. Reading fetches the whole section first and then takes each
 * field from that one result, with a default-constructed TPassSettings supplying what is missing.
 * Storing gathers all values before a single write.
 */
#include "storage/settings.h"

#include "runtime/IniFile.h"
#include "runtime/ProgramFile.h"

namespace {

// The section and its keys, each named as its field of TPassSettings.
constexpr QStringView kSection = u"Setting";
const QString kExclusionChar = QStringLiteral("ExclusionChar");
const QString kLengthKind = QStringLiteral("LengthKind");
const QString kPasswordLengthFixed = QStringLiteral("PasswordLengthFixed");
const QString kPasswordLengthStart = QStringLiteral("PasswordLengthStart");
const QString kPasswordLengthEnd = QStringLiteral("PasswordLengthEnd");
const QString kOutput = QStringLiteral("Output");

// The key of a class's flag: Char1 for class 0 up to Char4.
QString ClassKey(std::size_t c) {
    return QStringLiteral("Char%1").arg(c + 1);
}

// The ten keys in the file's order.
QStringList Keys() {
    // ReadSection is asked for exactly these names, so a new setting needs its key here as well as
    // in ReadSettings and StoreSettings.
    QStringList keys;
    for (std::size_t c = 0; c < CharClasses.size(); ++c)
        keys.append(ClassKey(c));
    return keys + QStringList{kExclusionChar,       kLengthKind,        kPasswordLengthFixed,
                              kPasswordLengthStart, kPasswordLengthEnd, kOutput};
}

} // namespace

QByteArray SettingsPathFor(const QByteArray &executablePath) {
    // Without a slash lastIndexOf gives -1, so the name starts at 0.
    const qsizetype nameStart = executablePath.lastIndexOf('/') + 1;
    const qsizetype dot = executablePath.lastIndexOf('.');
    // A dot in a folder's name does not count: in "/opt/app.d/tool" the dot is at 8 and the name
    // starts at 11, which gives "/opt/app.d/tool.ini". "tool.v2.exe" loses only its last part and
    // becomes "tool.v2.ini".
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
    // The file path stays without a name here, which SettingsFilesAt takes as the place beside the
    // program being unknown.
    if (program.path.isEmpty())
        return runtime::TIniFile(runtime::TFilePath{}, QStringLiteral("sortena.ini"));
    runtime::TFilePath file = program.file;
    file.name = name;
    // Cutting off the file name keeps the slash before it: "/opt/x/tool" less 4 bytes leaves
    // "/opt/x/", to which `name` is added directly.
    const QByteArray folder = program.path.first(program.path.size() - program.file.name.size());
    return runtime::TIniFile(file, runtime::PathText(folder + name));
}

} // namespace

runtime::TIniFile ProgramSettingsFile() {
    return FileBesideProgram(SettingsPathFor(runtime::ProgramFile().file.name));
}

runtime::TIniFile SettingsFileBesideProgram(const QByteArray &fileName) {
    return FileBesideProgram(fileName);
}

std::optional<TPassSettings> ReadSettings(const runtime::TIniFile &iniFile) {
    const std::optional<runtime::TIniSection> read = iniFile.ReadSection(kSection, Keys());
    if (!read)
        return std::nullopt;
    const TPassSettings defaults;
    TPassSettings s;
    // The class flags are read and set together as one array, each with its own default, so the
    // index c stands for the same class in the key and in the array.
    const TChosenClasses chosenByDefault = ChosenClasses(defaults);
    TChosenClasses chosen{};
    for (std::size_t c = 0; c < chosen.size(); ++c)
        chosen[c] = read->ReadBool(ClassKey(c), chosenByDefault[c]);
    SetChosenClasses(s, chosen);
    s.ExclusionChar = read->ReadString(kExclusionChar, defaults.ExclusionChar);
    // The dereference relies on a default-constructed TPassSettings having a LengthKind.
    const std::int32_t kind = read->ReadInteger(kLengthKind, *defaults.LengthKind);
    s.LengthKind = kind == 0 || kind == 1 ? kind : *defaults.LengthKind;
    s.PasswordLengthFixed = read->ReadInteger(kPasswordLengthFixed, defaults.PasswordLengthFixed);
    s.PasswordLengthStart = read->ReadInteger(kPasswordLengthStart, defaults.PasswordLengthStart);
    s.PasswordLengthEnd = read->ReadInteger(kPasswordLengthEnd, defaults.PasswordLengthEnd);
    s.Output = read->ReadInteger(kOutput, defaults.Output);
    return s;
}

TPassSettings LoadSettings(const runtime::TIniFile &iniFile) {
    // Callers that must tell a missing file from one holding defaults need ReadSettings, as both
    // look the same here.
    return ReadSettings(iniFile).value_or(TPassSettings());
}

void StoreSettings(runtime::TIniFile &iniFile, const TPassSettings &settings) {
    QList<std::pair<QString, QString>> values;
    const TChosenClasses chosen = ChosenClasses(settings);
    for (std::size_t c = 0; c < chosen.size(); ++c)
        values.append({ClassKey(c), chosen[c] ? QStringLiteral("1") : QStringLiteral("0")});
    values.append({kExclusionChar, settings.ExclusionChar});
    // An empty LengthKind has no number to write, so the store then hands over nine pairs instead
    // of ten.
    if (settings.LengthKind)
        values.append({kLengthKind, QString::number(*settings.LengthKind)});
    values.append({kPasswordLengthFixed, QString::number(settings.PasswordLengthFixed)});
    values.append({kPasswordLengthStart, QString::number(settings.PasswordLengthStart)});
    values.append({kPasswordLengthEnd, QString::number(settings.PasswordLengthEnd)});
    values.append({kOutput, QString::number(settings.Output)});
    // One replacement of the file for the whole store; a failure leaves the
    // keys before the failing one written and the rest as they were.
    iniFile.WriteStrings(kSection, values);
}
