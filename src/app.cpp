#include "platform/Random.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // Seed the process-wide generator once, before any window exists.
    platform::ProcessRandom();

    QWidget window;
    window.setWindowTitle(QStringLiteral("ソルテナ"));
    window.show();
    return app.exec();
}
