#include "MainForm.h"
#include "platform/Application.h"
#include "platform/Process.h"
#include "platform/Random.h"

int main(int argc, char *argv[]) {
    // Before any password exists: no core file, no dumping of the process.
    platform::ProtectProcessMemory();
    // The application object derives the application title from the
    // executable's name.
    platform::TApplication app(argc, argv);
    // Seed the process-wide generator once, before any window exists.
    platform::ProcessRandom();

    TMain window;
    Main = &window;
    window.show();
    return app.exec();
}
