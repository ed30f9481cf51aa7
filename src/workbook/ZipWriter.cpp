#include "workbook/ZipWriter.h"

#include <algorithm>
#include <limits>

namespace workbook {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint16_t kZip64Extra = 0x0001;

// Version 2.0 (deflate) is what a reader needs, 4.5 where ZIP64 records
// are used; "made by" names version 4.5 and MS-DOS, as most writers do.
constexpr std::uint16_t kPlainVersion = 20;
constexpr std::uint16_t kZip64Version = 45;
constexpr std::uint16_t kMadeBy = 45;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDescriptorFlag = 1 << 3;
// 1980-01-01 00:00:00, the first time MS-DOS dates can hold.
constexpr std::uint16_t kTime = 0;
constexpr std::uint16_t kDate = (1 << 5) | 1;

// The largest value a 32-bit field holds; it also marks a value that is
// given in ZIP64's records instead.
constexpr std::uint64_t kMost32 = std::numeric_limits<std::uint32_t>::max();

void Put16(QByteArray &out, std::uint16_t value) {
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void Put32(QByteArray &out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

void Put64(QByteArray &out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

std::uint32_t Field32(std::uint64_t value) {
    return value >= kMost32 ? std::uint32_t(kMost32) : std::uint32_t(value);
}

// ZIP64's extra field of a central header: the values that do not fit
// their fields, in this order; nothing where all fit.
QByteArray Zip64Extra(std::uint64_t size, std::uint64_t compressed, std::uint64_t offset) {
    QByteArray extra;
    if (size >= kMost32)
        Put64(extra, size);
    if (compressed >= kMost32)
        Put64(extra, compressed);
    if (offset >= kMost32)
        Put64(extra, offset);
    return extra;
}

// ZIP64's end of the central directory and its locator, for a directory of
// `count` entries and `size` bytes from `start`; the record starts at `at`.
QByteArray Zip64End(std::uint64_t start, std::uint64_t size, std::uint64_t count,
                    std::uint64_t at) {
    QByteArray end;
    Put32(end, kZip64End);
    Put64(end, 44); // the record's size after this field
    Put16(end, kMadeBy);
    Put16(end, kZip64Version);
    Put32(end, 0); // this disk
    Put32(end, 0); // the directory's disk
    Put64(end, count);
    Put64(end, count);
    Put64(end, size);
    Put64(end, start);
    Put32(end, kZip64Locator);
    Put32(end, 0);
    Put64(end, at);
    Put32(end, 1); // disks
    return end;
}

// The end of the central directory, every field that does not fit at its
// largest value (ZIP64's end then holds it).
QByteArray PlainEnd(std::uint64_t start, std::uint64_t size, std::uint64_t count) {
    const auto entries = std::uint16_t(std::min<std::uint64_t>(count, 0xFFFF));
    QByteArray end;
    Put32(end, kEnd);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, entries);
    Put16(end, entries);
    Put32(end, Field32(size));
    Put32(end, Field32(start));
    Put16(end, 0); // no comment
    return end;
}

// What deflate may make of `size` bytes at the most: stored blocks of up to
// 65535 bytes with five bytes of their own each, and room for the end.
std::uint64_t DeflatedBound(std::uint64_t size) {
    return size + 5 * (size / 65535 + 1) + 64;
}

} // namespace

TZipWriter::TZipWriter(TSink sink) : sink_(std::move(sink)) {}

TZipWriter::~TZipWriter() = default;

bool TZipWriter::Fail() {
    failed_ = true;
    return false;
}

bool TZipWriter::Put(QByteArrayView bytes) {
    if (failed_ || !sink_(bytes))
        return Fail();
    offset_ += std::uint64_t(bytes.size());
    return true;
}

void TZipWriter::PutEntryFields(QByteArray &header, const TEntry &entry, std::uint32_t compressed,
                                std::uint32_t size) {
    Put16(header, entry.zip64 ? kZip64Version : kPlainVersion);
    Put16(header, entry.described ? kDescriptorFlag : 0);
    Put16(header, kDeflated);
    Put16(header, kTime);
    Put16(header, kDate);
    Put32(header, entry.crc);
    Put32(header, compressed);
    Put32(header, size);
    Put16(header, std::uint16_t(entry.name.size()));
}

bool TZipWriter::PutLocalHeader(const TEntry &entry) {
    QByteArray header;
    Put32(header, kLocalHeader);
    // A described entry's CRC and sizes come after it; in its header they
    // are zero (ZIP64's extra field holding zeros too says that its data
    // descriptor has sizes of 8 bytes).
    const auto sizes = [&entry](std::uint64_t value) {
        return entry.zip64 ? std::uint32_t(kMost32) : std::uint32_t(value);
    };
    PutEntryFields(header, entry, sizes(entry.compressed), sizes(entry.size));
    Put16(header, entry.zip64 ? 20 : 0);
    header.append(entry.name);
    if (entry.zip64) {
        Put16(header, kZip64Extra);
        Put16(header, 16);
        Put64(header, entry.size);
        Put64(header, entry.compressed);
    }
    return Put(header);
}

bool TZipWriter::Add(QByteArrayView name, QByteArrayView content) {
    if (failed_ || streamed_)
        return Fail();
    QByteArray compressed;
    TDeflate deflate(kLevel, [&compressed](QByteArrayView bytes) {
        compressed.append(bytes);
        return true;
    });
    if (!deflate.Write(content) || !deflate.Finish())
        return Fail();
    TEntry entry;
    entry.name = name.toByteArray();
    entry.crc = deflate.Crc();
    entry.compressed = deflate.OutSize();
    entry.size = deflate.InSize();
    entry.offset = offset_;
    entry.zip64 = entry.offset >= kMost32 || entry.compressed >= kMost32 || entry.size >= kMost32;
    entries_.push_back(entry);
    return PutLocalHeader(entry) && Put(compressed);
}

bool TZipWriter::Begin(QByteArrayView name, std::uint64_t mostSize) {
    if (failed_ || streamed_)
        return Fail();
    TEntry entry;
    entry.name = name.toByteArray();
    entry.offset = offset_;
    entry.described = true;
    // Decided before the content is known: what it may come to, and where
    // the directory may start after it.
    entry.zip64 =
        mostSize >= kMost32 ||
        offset_ + 30 + std::uint64_t(name.size()) + DeflatedBound(mostSize) + 24 >= kMost32;
    entries_.push_back(entry);
    mostStreamed_ = mostSize;
    streamed_ =
        std::make_unique<TDeflate>(kLevel, [this](QByteArrayView bytes) { return Put(bytes); });
    return PutLocalHeader(entry);
}

bool TZipWriter::Write(QByteArrayView piece) {
    if (failed_ || !streamed_)
        return Fail();
    if (streamed_->InSize() + std::uint64_t(piece.size()) > mostStreamed_)
        return Fail();
    return streamed_->Write(piece) || Fail();
}

bool TZipWriter::End() {
    if (failed_ || !streamed_ || !streamed_->Finish())
        return Fail();
    TEntry &entry = entries_.back();
    entry.crc = streamed_->Crc();
    entry.compressed = streamed_->OutSize();
    entry.size = streamed_->InSize();
    streamed_.reset();
    QByteArray descriptor;
    Put32(descriptor, kDataDescriptor);
    Put32(descriptor, entry.crc);
    if (entry.zip64) {
        Put64(descriptor, entry.compressed);
        Put64(descriptor, entry.size);
    } else {
        Put32(descriptor, std::uint32_t(entry.compressed));
        Put32(descriptor, std::uint32_t(entry.size));
    }
    return Put(descriptor);
}

QByteArray TZipWriter::CentralHeader(const TEntry &entry) {
    const QByteArray extra = Zip64Extra(entry.size, entry.compressed, entry.offset);
    QByteArray header;
    Put32(header, kCentralHeader);
    Put16(header, kMadeBy);
    PutEntryFields(header, entry, Field32(entry.compressed), Field32(entry.size));
    Put16(header, std::uint16_t(extra.isEmpty() ? 0 : extra.size() + 4));
    Put16(header, 0); // no comment
    Put16(header, 0); // disk 0
    Put16(header, 0); // internal attributes
    Put32(header, 0); // external attributes
    Put32(header, Field32(entry.offset));
    header.append(entry.name);
    if (!extra.isEmpty()) {
        Put16(header, kZip64Extra);
        Put16(header, std::uint16_t(extra.size()));
        header.append(extra);
    }
    return header;
}

bool TZipWriter::Finish() {
    if (failed_ || streamed_)
        return Fail();
    const std::uint64_t start = offset_;
    QByteArray directory;
    for (const TEntry &entry : entries_)
        directory.append(CentralHeader(entry));
    if (!Put(directory))
        return false;
    const auto size = std::uint64_t(directory.size());
    const auto count = std::uint64_t(entries_.size());
    QByteArray end;
    if (start >= kMost32 || size >= kMost32 || count >= 0xFFFF)
        end = Zip64End(start, size, count, offset_);
    end.append(PlainEnd(start, size, count));
    return Put(end);
}

} // namespace workbook
