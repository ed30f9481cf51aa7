#pragma once

// A ZIP archive read back as an unzip program reads it: from the end of its
// central directory (ZIP64's where it has one) to each entry's header there
// and in front of its content, which is inflated through zlib and checked
// against its CRC and sizes. Whatever does not hold is a fault, in words.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <optional>

struct TZipEntry {
    QByteArray name;
    QByteArray content; // where it is small enough to keep
    std::uint64_t size = 0;
    bool zip64 = false; // its local header carries ZIP64's field
    bool described = false;
};

struct TZipArchive {
    QList<TZipEntry> entries;
    bool zip64 = false; // its directory's end is ZIP64's
    QString fault;      // empty where everything held
};

namespace ZipReading {

inline std::uint64_t Number(QByteArrayView bytes, qsizetype at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

// What an entry's content inflates to: its size and CRC, and the content
// itself where it is at most `mostKept` bytes.
struct TInflated {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    QByteArray content;
};

inline std::optional<TInflated> Inflate(QByteArrayView compressed, std::uint64_t mostKept) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    TInflated inflated;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    z.avail_in = uInt(compressed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(piece.data());
        z.avail_out = uInt(piece.size());
        result = inflate(&z, Z_NO_FLUSH);
        const auto made = qsizetype(piece.size() - z.avail_out);
        inflated.crc = std::uint32_t(
            crc32_z(inflated.crc, reinterpret_cast<const Bytef *>(piece.constData()), made));
        inflated.size += std::uint64_t(made);
        if (inflated.size <= mostKept)
            inflated.content.append(piece.constData(), made);
    }
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    if (inflated.size > mostKept)
        inflated.content.clear();
    return inflated;
}

} // namespace ZipReading

// An entry's content is kept where it is at most 64 MiB; a larger one is
// checked by its size and CRC, inflated a piece at a time.
inline TZipArchive ReadZip(QByteArrayView zip) {
    using ZipReading::Number;
    TZipArchive archive;
    const auto fail = [&archive](const QString &fault) {
        archive.fault = fault;
        return archive;
    };
    const qsizetype end = zip.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return fail(QStringLiteral("no end of the central directory"));
    std::uint64_t count = Number(zip, end + 10, 2);
    std::uint64_t directory = Number(zip, end + 16, 4);
    if (end >= 20 && zip.sliced(end - 20, 4) == QByteArrayView("PK\x06\x07", 4)) {
        archive.zip64 = true;
        const auto record = qsizetype(Number(zip, end - 20 + 8, 8));
        if (zip.sliced(record, 4) != QByteArrayView("PK\x06\x06", 4))
            return fail(QStringLiteral("the ZIP64 locator points at no ZIP64 end"));
        count = Number(zip, record + 32, 8);
        directory = Number(zip, record + 48, 8);
    }
    auto at = qsizetype(directory);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (zip.sliced(at, 4) != QByteArrayView("PK\x01\x02", 4))
            return fail(QStringLiteral("entry %1 has no central header").arg(i));
        const auto flags = Number(zip, at + 8, 2);
        const auto method = Number(zip, at + 10, 2);
        const auto crc = std::uint32_t(Number(zip, at + 16, 4));
        std::uint64_t compressed = Number(zip, at + 20, 4);
        std::uint64_t size = Number(zip, at + 24, 4);
        const auto nameSize = qsizetype(Number(zip, at + 28, 2));
        const auto extraSize = qsizetype(Number(zip, at + 30, 2));
        const auto commentSize = qsizetype(Number(zip, at + 32, 2));
        std::uint64_t offset = Number(zip, at + 42, 4);
        TZipEntry entry;
        entry.name = zip.sliced(at + 46, nameSize).toByteArray();
        // ZIP64's values, for the fields that hold 0xFFFFFFFF, in order.
        for (qsizetype e = at + 46 + nameSize; e < at + 46 + nameSize + extraSize;) {
            const auto id = Number(zip, e, 2);
            const auto length = qsizetype(Number(zip, e + 2, 2));
            qsizetype v = e + 4;
            if (id == 1) {
                for (std::uint64_t *field : {&size, &compressed, &offset})
                    if (*field == 0xFFFFFFFF) {
                        *field = Number(zip, v, 8);
                        v += 8;
                    }
            }
            e += 4 + length;
        }
        if (method != 8)
            return fail(QStringLiteral("%1 is not deflated").arg(QString::fromUtf8(entry.name)));
        const auto local = qsizetype(offset);
        if (zip.sliced(local, 4) != QByteArrayView("PK\x03\x04", 4))
            return fail(
                QStringLiteral("%1 has no local header").arg(QString::fromUtf8(entry.name)));
        const auto localName = qsizetype(Number(zip, local + 26, 2));
        const auto localExtra = qsizetype(Number(zip, local + 28, 2));
        if (zip.sliced(local + 30, localName) != entry.name)
            return fail(
                QStringLiteral("%1's local name differs").arg(QString::fromUtf8(entry.name)));
        entry.zip64 = localExtra >= 4 && Number(zip, local + 30 + localName, 2) == 1;
        entry.described = (flags & 8) != 0;
        const qsizetype data = local + 30 + localName + localExtra;
        const QByteArrayView stored = zip.sliced(data, qsizetype(compressed));
        if (entry.described) {
            // The descriptor after the content, its sizes of 8 bytes where
            // the local header carries ZIP64's field.
            const qsizetype d = data + qsizetype(compressed);
            const int width = entry.zip64 ? 8 : 4;
            if (zip.sliced(d, 4) != QByteArrayView("PK\x07\x08", 4) ||
                Number(zip, d + 4, 4) != crc || Number(zip, d + 8, width) != compressed ||
                Number(zip, d + 8 + width, width) != size)
                return fail(QStringLiteral("%1's data descriptor differs from its directory entry")
                                .arg(QString::fromUtf8(entry.name)));
        }
        const std::optional<ZipReading::TInflated> inflated =
            ZipReading::Inflate(stored, std::uint64_t(64) << 20);
        if (!inflated || inflated->size != size)
            return fail(QStringLiteral("%1 does not inflate to its size")
                            .arg(QString::fromUtf8(entry.name)));
        if (inflated->crc != crc)
            return fail(QStringLiteral("%1's CRC differs").arg(QString::fromUtf8(entry.name)));
        entry.content = inflated->content;
        entry.size = size;
        archive.entries.append(entry);
        at += 46 + nameSize + extraSize + commentSize;
    }
    return archive;
}
