// Build-time tool: writes the application icon (the XPM source) as PNG for
// the desktop's menus, or as a Windows icon (.ico: the one image, stored as
// PNG) for the executable.
// Usage: icon_png SOURCE.xpm OUTPUT.png|OUTPUT.ico
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

bool WriteIco(const QImage &image, const QString &path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.width() > 256 || image.height() > 256 || !image.save(&buffer, "PNG"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    constexpr quint32 kHeaderSize = 6 + 16;
    out << quint16(0) << quint16(1) << quint16(1) // reserved, an icon, one image
        << quint8(image.width() % 256) << quint8(image.height() % 256) // 256 is written as 0
        << quint8(0) << quint8(0)                                      // no palette
        << quint16(1) << quint16(32)                                   // planes, bits
        << quint32(png.size()) << kHeaderSize;
    out.writeRawData(png.constData(), int(png.size()));
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png SOURCE.xpm OUTPUT.png|OUTPUT.ico\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool written =
        !image.isNull() && (output.endsWith(QLatin1String(".ico")) ? WriteIco(image, output)
                                                                   : image.save(output, "PNG"));
    if (!written) {
        std::fprintf(stderr, "icon_png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
