#pragma once

// sortena-cli's texts: English in the source, found by lupdate as
// SortenaCli::tr("..."), translated through the translator installed with
// SetCliTranslator (Japanese, translations/sortena-cli_ja.ts). The program
// runs without an application object, so the texts do not go through
// QCoreApplication's translators.

#include <QString>

#include <cstddef>

class QTranslator;

struct SortenaCli {
    // `text` in the user's language, where the translator has it.
    static QString tr(const char *text);
};

// The translator of the texts from now on; none for English.
void SetCliTranslator(const QTranslator *translator);

// A line on standard error, in the user's encoding.
void Say(const QString &line);
// A message on standard error, after the program's name ("sortena-cli: ").
void Complain(const QString &message);
// The system's reason for an error number (EIO for none), in the user's
// language where the C library has it.
QString Reason(int error);
// A character class's name by class number ("digits"), in the user's
// language.
QString ClassName(std::size_t c);
