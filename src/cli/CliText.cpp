/*
 * Finds the program's texts in the user's language and writes messages to standard error.
 */
#include "cli/CliText.h"

#include "runtime/StandardStreams.h"

#include <QTranslator>

#include <cerrno>
#include <cstring>

namespace {

// Borrowed, not owned: the translator must outlive the calls of tr(), or be replaced with null
// before it goes.
const QTranslator *cliTranslator = nullptr;

} // namespace

QString SortenaCli::tr(const char *text) {
    if (cliTranslator) {
        QString translated = cliTranslator->translate("SortenaCli", text);
        // An empty result means that the translator lacks the text, so the English is shown
        // instead of a blank.
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

void SetCliTranslator(const QTranslator *translator) {
    cliTranslator = translator;
}

void Say(const QString &line) {
    runtime::WriteStandardErrorText(line + u'\n');
}

void Complain(const QString &message) {
    Say(QStringLiteral("sortena-cli: ") + message);
}

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

QString ClassName(std::size_t c) {
    switch (c) {
    case 0:
        return SortenaCli::tr("lowercase letters");
    case 1:
        return SortenaCli::tr("uppercase letters");
    case 2:
        return SortenaCli::tr("digits");
    default:
        return SortenaCli::tr("symbols");
    }
}
