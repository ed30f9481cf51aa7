/*
 * The application object fixes the title and loads Qt's translation as it is built; from then on
 * notify runs each delivery inside RunGuarded. The font configuration is read on a thread that
 * TFontWarmUp joins at the latest in its destructor.
 */
#include "toolkit/Application.h"

#include "toolkit/ExceptionDisplay.h"
#include "toolkit/FontSystem.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace toolkit {

bool InstallToolkitTranslations(const QLocale &locale) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

TFontWarmUp::TFontWarmUp() : thread_([] { ReadFontConfiguration(); }) {}

TFontWarmUp::~TFontWarmUp() {
    Wait();
}

void TFontWarmUp::Wait() {
    // Lets the destructor follow an explicit Wait: a joined thread is no longer joinable, and
    // joining it again would throw.
    if (thread_.joinable())
        thread_.join();
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    ApplicationTitle(); // derived here, once
    InstallToolkitTranslations(QLocale::system());
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject *receiver, QEvent *event) {
    bool result = false;
    // A handler that throws leaves `result` false, so its event counts as not handled.
    RunGuarded(DefaultMessageBoxes(), QApplication::activeWindow(),
               [&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace toolkit
