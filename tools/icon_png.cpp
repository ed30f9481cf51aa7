// Build-time tool: writes the application icon (the XPM source) as PNG for
// the desktop's menus. Usage: icon_png SOURCE.xpm OUTPUT.png
#include <QImage>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png SOURCE.xpm OUTPUT.png\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icon_png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
