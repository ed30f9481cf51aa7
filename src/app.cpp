#include "MainForm.h"
#include "platform/Application.h"
#include "platform/Random.h"

int main(int argc, char *argv[]) {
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
