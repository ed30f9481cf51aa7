// Documentation tool: writes a part of the X screen as PNG, the picture of
// the window in docs/ (scripts/screenshot).
// Usage: screen_png X Y WIDTH HEIGHT OUTPUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 6) {
        std::fprintf(stderr, "usage: screen_png X Y WIDTH HEIGHT OUTPUT.png\n");
        return 2;
    }
    int area[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        area[i] = arguments[i + 1].toInt(&ok);
        if (!ok || (i >= 2 && area[i] <= 0)) {
            std::fprintf(stderr, "screen_png: not a place or size: %s\n",
                         qPrintable(arguments[i + 1]));
            return 2;
        }
    }
    const QPixmap picture =
        QGuiApplication::primaryScreen()->grabWindow(0, area[0], area[1], area[2], area[3]);
    if (picture.isNull() || !picture.save(arguments[5], "PNG")) {
        std::fprintf(stderr, "screen_png: cannot write %s\n", qPrintable(arguments[5]));
        return 1;
    }
    return 0;
}
