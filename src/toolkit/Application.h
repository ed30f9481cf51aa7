#pragma once

#include "toolkit/ApplicationTitle.h"

#include <QApplication>
#include <QLocale>
#include <QString>

#include <thread>

namespace toolkit {

// Makes the toolkit's own texts (the file dialog, its questions, the edits'
// menus) speak the given locale's language where the toolkit has a
// translation for it; the program's own captions stay as they are. Gives
// whether one was found.
bool InstallToolkitTranslations(const QLocale &locale);

// Reads the font system's configuration (its files and caches) on a thread
// of its own while the application object starts up, which does not need
// it; the first window's text does. Made before the application object.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp &) = delete;
    TFontWarmUp &operator=(const TFontWarmUp &) = delete;
    // Returns when the configuration is read.
    void Wait();

private:
    std::thread thread_;
};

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
