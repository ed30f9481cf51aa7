#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <memory>

namespace workbook {

// Where compressed or archived bytes go, in order; false when they could
// not be taken (the reason is the taker's to keep).
using TSink = std::function<bool(QByteArrayView bytes)>;

// A raw deflate stream (RFC 1951, as a ZIP entry holds it) through zlib:
// bytes in, compressed bytes out to `sink`, in order.
//
// The input is cut into chunks of a fixed size, each deflated on its own
// with the 32 KiB before it as its dictionary and ended on a byte (a sync
// flush), so that the chunks can be deflated on several processors at once
// and their outputs, put one after the other, are one deflate stream. The
// bytes depend only on the input and the level, never on how many
// processors there are or how the input was handed in: the same input makes
// the same stream on every machine and system (one zlib source).
//
// What goes in may be secret (a sheet of passwords), so nothing of it is
// left in freed memory: the chunks, their outputs and every block that zlib
// allocates for its window and tables are wiped before they are freed.
// Also keeps the CRC-32 of what went in and both sizes, for the entry's
// records.
class TDeflate {
public:
    // zlib's levels: 1 the fastest, 9 the smallest.
    TDeflate(int level, TSink sink);
    ~TDeflate();
    TDeflate(const TDeflate &) = delete;
    TDeflate &operator=(const TDeflate &) = delete;

    // False once the sink refused bytes (or zlib had no memory).
    bool Write(QByteArrayView bytes);
    // Ends the stream: the last chunk, and everything still on its way.
    bool Finish();

    std::uint32_t Crc() const { return crc_; }
    std::uint64_t InSize() const { return in_; }
    std::uint64_t OutSize() const { return out_; }

    // The input's bytes in a chunk.
    static constexpr std::size_t kChunkBytes = std::size_t(512) * 1024;
    // Deflates with this many processors rather than the machine's (0), so
    // that tests can hold the bytes to be the same with any number.
    static void SetProcessorsForTesting(unsigned processors);

private:
    struct TChunk;
    struct TWorkers;
    // Hands the chunk being filled to be deflated (the last one: ended).
    bool Submit(bool last);
    // Gives the oldest chunk's output to the sink once it is made.
    bool DeliverOldest();
    bool Deliver(const TChunk &chunk);

    int level_;
    TSink sink_;
    std::unique_ptr<TChunk> filling_;
    std::unique_ptr<TWorkers> workers_;
    std::uint32_t crc_ = 0;
    std::uint64_t in_ = 0;
    std::uint64_t out_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

// The CRC-32 of ZIP entries (and of PNG, gzip), continued from `crc`.
std::uint32_t Crc32(std::uint32_t crc, QByteArrayView bytes);

} // namespace workbook
