#pragma once

#include "toolkit/ApplicationTitle.h"

#include <QApplication>
#include <QLocale>
#include <QString>

namespace toolkit {

// Makes the toolkit's own texts (the file dialog, its questions, the edits'
// menus) speak the given locale's language where the toolkit has a
// translation for it; the program's own captions stay as they are. Gives
// whether one was found.
bool InstallToolkitTranslations(const QLocale &locale);

// The application object. Besides deriving the title and installing the
// toolkit's translation for the system's locale, it catches any
// exception that escapes an event handler and hands it to the exception
// display, so that no exception crosses the event loop.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace toolkit
