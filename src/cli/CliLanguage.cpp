/*
 * Turns the environment, or the system's settings where it names no language, into a list in order
 * of preference, and loads the first translation found along it.
 */
#include "cli/CliLanguage.h"

#include <QLocale>
#include <QTranslator>

QStringList CliLanguages() {
    QStringList languages = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            languages.append(value);
            return languages;
        }
    }
    return languages.isEmpty() ? QLocale::system().uiLanguages() : languages;
}

bool LoadCliTranslation(QTranslator &translator, const QStringList &languages) {
    for (const QString &name : languages) {
        // QLocale reads "ja_JP.UTF-8" and "ja-JP" alike; a name it does not
        // know is the C locale.
        const QLocale locale(name);
        // Stopping here respects the order: with "en:ja" the search ends at English and never
        // tries Japanese. An unknown name ends it too.
        if (locale.language() == QLocale::C || locale.language() == QLocale::English)
            return false;
        if (translator.load(locale, QStringLiteral("sortena-cli"), QStringLiteral("_"),
                            QStringLiteral(":/i18n")))
            return true;
    }
    return false;
}
