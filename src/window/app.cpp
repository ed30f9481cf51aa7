#include "product/BuildSettings.h"
#include "runtime/EndRequests.h"
#include "runtime/Process.h"
#include "runtime/Random.h"
#include "toolkit/Application.h"
#include "window/MainForm.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
    // Before any password exists: no core file, no dumping of the process.
    runtime::ProtectProcessMemory();
    // A file size limit met while storing is a failed write, whose old
    // bytes go back, not a signal that ends the program half-way.
    runtime::IgnoreWriteSignals();
    // The font system reads its configuration meanwhile.
    toolkit::TFontWarmUp fonts;
    // The application object derives the application title from the
    // executable's name.
    toolkit::TApplication app(argc, argv);
    // The menu entry that Wayland compositors take the name and the icon
    // from.
    QGuiApplication::setDesktopFileName(QStringLiteral(SORTENA_APP_ID));
    fonts.Wait();
    // Seed the process-wide generator once, before any window exists.
    runtime::ProcessRandom();

    TMain window;
    Main = &window;
    // Ended by the system (the session, a service manager, the terminal):
    // the settings are stored as a close stores them, and the program ends
    // whether or not that succeeded, from within any dialog.
    runtime::TEndRequests endRequests;
    QObject::connect(&endRequests, &runtime::TEndRequests::Requested, &window, [&window] {
        window.EndWithoutAsking();
        QCoreApplication::exit(0);
    });
    window.show();
    return app.exec();
}
