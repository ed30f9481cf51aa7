#include "settings.h"

#include "platform/IniFile.h"

#include <QCoreApplication>

namespace {

constexpr QStringView kSection = u"Setting";

} // namespace

QString SettingsPathFor(const QString &executablePath) {
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    const qsizetype extension = dot >= nameStart ? dot : executablePath.size();
    return executablePath.first(extension) + QStringLiteral(".ini");
}

QString SettingsPath() {
    return SettingsPathFor(QCoreApplication::applicationFilePath());
}

TPassSettings LoadSettings(const platform::TIniFile &iniFile) {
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

void StoreSettings(platform::TIniFile &iniFile, const TPassSettings &settings) {
    iniFile.WriteBool(kSection, u"Char1", settings.Char1);
    iniFile.WriteBool(kSection, u"Char2", settings.Char2);
    iniFile.WriteBool(kSection, u"Char3", settings.Char3);
    iniFile.WriteBool(kSection, u"Char4", settings.Char4);
    iniFile.WriteString(kSection, u"ExclusionChar", settings.ExclusionChar);
    if (settings.LengthKind)
        iniFile.WriteInteger(kSection, u"LengthKind", *settings.LengthKind);
    iniFile.WriteInteger(kSection, u"PasswordLengthFixed", settings.PasswordLengthFixed);
    iniFile.WriteInteger(kSection, u"PasswordLengthStart", settings.PasswordLengthStart);
    iniFile.WriteInteger(kSection, u"PasswordLengthEnd", settings.PasswordLengthEnd);
    iniFile.WriteInteger(kSection, u"Output", settings.Output);
}
