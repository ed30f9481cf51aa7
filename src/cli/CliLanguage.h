#pragma once

// The language of sortena-cli's texts, as a command-line user sets it on
// every system: LANGUAGE (a list, the first preferred), else the first of
// LC_ALL, LC_MESSAGES and LANG that is set, as gettext's programs read them
// on Unix and Windows alike; where none is set, the system's (on Windows
// the user's display languages), so that Windows' own setting holds unless
// the environment names another.

#include <QStringList>

class QTranslator;

// The languages the user asks for, the first preferred: locale names
// ("ja_JP.UTF-8", "C") or language tags ("ja-JP").
QStringList CliLanguages();

// Loads into `translator` the translation of the first of `languages` that
// sortena-cli has one for; false where a language before it is English or
// the C locale (the texts' own), or none has one.
bool LoadCliTranslation(QTranslator &translator, const QStringList &languages);
