#pragma once

// The context of sortena-cli's texts for translation (lupdate finds them as
// SortenaCli::tr("...")): English in the source, Japanese in
// translations/sortena-cli_ja.ts.

#include <QCoreApplication>

struct SortenaCli {
    Q_DECLARE_TR_FUNCTIONS(SortenaCli)
};
