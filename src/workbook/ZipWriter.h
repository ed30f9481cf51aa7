#pragma once

#include "workbook/Deflate.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <vector>

namespace workbook {

// A ZIP archive (PKWARE's APPNOTE 6.3) written front to back to a sink, as
// an Office Open XML package is made: every entry deflated, all of them
// dated 1980-01-01 00:00 and marked as made by no particular system, so
// that the same content makes the same bytes everywhere.
//
//   TZipWriter zip(sink);
//   zip.Add("[Content_Types].xml", text);      // whole entries, any number
//   zip.Begin("xl/worksheets/sheet1.xml", n);  // then one streamed entry:
//   zip.Write(piece); ...                      //   its content a piece at a
//   zip.End();                                 //   time, at most n bytes
//   zip.Finish();                              // the central directory
//
// A streamed entry's CRC and sizes follow its content in a data
// descriptor. Where its content could pass 4 GiB, or anything would lie
// past that offset, the entry and the directory carry ZIP64's records;
// otherwise the archive is a plain one, as every reader takes it. Each call
// gives false once anything failed: the sink refused bytes, or a streamed
// entry grew past the size it was begun with.
class TZipWriter {
public:
    explicit TZipWriter(TSink sink);
    ~TZipWriter();
    TZipWriter(const TZipWriter &) = delete;
    TZipWriter &operator=(const TZipWriter &) = delete;

    // An entry given whole (nothing secret: it is compressed in memory).
    bool Add(QByteArrayView name, QByteArrayView content);
    // An entry written a piece at a time, of at most `mostSize` bytes.
    bool Begin(QByteArrayView name, std::uint64_t mostSize);
    bool Write(QByteArrayView piece);
    bool End();
    // The central directory and its end; nothing may be added after it.
    bool Finish();

    // zlib's level for the entries (1 the fastest, 9 the smallest).
    static constexpr int kLevel = 1;

private:
    struct TEntry {
        QByteArray name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
        bool described = false; // sizes in a data descriptor after the content
        bool zip64 = false;
    };
    bool Fail();
    bool Put(QByteArrayView bytes);
    bool PutLocalHeader(const TEntry &entry);
    // What the local and the central header say alike of an entry, from
    // the version it needs to its name's length.
    static void PutEntryFields(QByteArray &header, const TEntry &entry, std::uint32_t compressed,
                               std::uint32_t size);
    // The entry's header in the central directory.
    static QByteArray CentralHeader(const TEntry &entry);

    TSink sink_;
    std::vector<TEntry> entries_;
    std::unique_ptr<TDeflate> streamed_;
    std::uint64_t mostStreamed_ = 0;
    std::uint64_t offset_ = 0;
    bool failed_ = false;
};

} // namespace workbook
