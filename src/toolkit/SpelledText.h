#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace toolkit {

// A text as a screen reader spells it aloud, one character after another:
// letters with their case, digits, and symbols by name, in the language of
// `locale` (Japanese, or English for every other), the characters parted by
// the language's comma so that none runs into the next (a run of digits is
// never read as a number). A character without a name stands for itself.
QString SpelledText(QStringView text, const QLocale &locale);

} // namespace toolkit
