/*
 * Derives the application title from the executable's file name, loads Qt's own translations for
 * the system locale, and passes events through RunGuarded. The constructor does the first two,
 * once the QApplication base exists for them to use.
 */
#include "platform/Application.h"

#include "platform/ExceptionDisplay.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace platform {

QString ApplicationTitleFor(const QString &executablePath) {
    QString name = executablePath.sliced(executablePath.lastIndexOf(u'/') + 1);
    // The cut is at the first dot: "/opt/PASSGEN.x86.bin" gives "PASSGEN", then "Passgen".
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.first(1) + name.sliced(1).toLower();
    return name;
}

QString ApplicationTitle() {
    static const QString title = ApplicationTitleFor(QCoreApplication::applicationFilePath());
    return title;
}

bool InstallToolkitTranslations(const QLocale &locale) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Only a loaded translator stays alive, as a child of the application.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    ApplicationTitle(); // derived here, once
    InstallToolkitTranslations(QLocale::system());
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject *receiver, QEvent *event) {
    // Stays false when notify throws before the assignment.
    bool result = false;
    RunGuarded(DefaultMessageBoxes(), QApplication::activeWindow(),
               [&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace platform
