#include "cli/CliText.h"

#include <QTranslator>

namespace {

const QTranslator *cliTranslator = nullptr;

} // namespace

QString SortenaCli::tr(const char *text) {
    if (cliTranslator) {
        QString translated = cliTranslator->translate("SortenaCli", text);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

void SetCliTranslator(const QTranslator *translator) {
    cliTranslator = translator;
}
