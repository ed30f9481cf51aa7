// An empty Qt window, built as the program is: what start-up costs before
// the program does anything of its own (bench_startup compares the two).
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(500, 447);
    window.show();
    return app.exec();
}
