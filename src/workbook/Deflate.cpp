#include "workbook/Deflate.h"

#include "runtime/Wipe.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace workbook {

namespace {

// Each block zlib asks for carries its size in front of it, so that it can
// be wiped whole when zlib gives it back.
constexpr std::size_t kSizeRoom = alignof(std::max_align_t);

voidpf AllocateWiped(voidpf, uInt items, uInt size) {
    const std::size_t bytes = std::size_t(items) * size;
    auto *block = static_cast<unsigned char *>(std::malloc(kSizeRoom + bytes));
    if (!block)
        return Z_NULL;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kSizeRoom;
}

void FreeWiped(voidpf, voidpf address) {
    if (!address)
        return;
    unsigned char *block = static_cast<unsigned char *>(address) - kSizeRoom;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    runtime::Wipe(address, bytes);
    std::free(block);
}

unsigned processorsForTesting = 0;

unsigned Processors() {
    return processorsForTesting > 0 ? processorsForTesting : std::thread::hardware_concurrency();
}

// Deflate's window: what a chunk may refer back to.
constexpr std::size_t kDictionaryBytes = std::size_t(32) * 1024;

// Bytes that are wiped before they go back.
class TWipedBytes {
public:
    explicit TWipedBytes(std::size_t size)
        : bytes_(std::make_unique<unsigned char[]>(size)), size_(size) {}
    ~TWipedBytes() { runtime::Wipe(bytes_.get(), size_); }
    TWipedBytes(const TWipedBytes &) = delete;
    TWipedBytes &operator=(const TWipedBytes &) = delete;
    unsigned char *Data() const { return bytes_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};

// A raw deflate stream of zlib's, made once for many chunks.
class TStream {
public:
    explicit TStream(int level) {
        z_.zalloc = AllocateWiped;
        z_.zfree = FreeWiped;
        // Raw deflate (negative window bits: no zlib header), the largest
        // window, zlib's default memory level.
        open_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TStream() {
        if (open_)
            deflateEnd(&z_);
    }
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;
    bool Open() const { return open_; }
    z_stream &Z() { return z_; }

private:
    z_stream z_{};
    bool open_ = false;
};

} // namespace

struct TDeflate::TChunk {
    // The dictionary (the input just before the chunk), then its own input.
    TWipedBytes in{kDictionaryBytes + kChunkBytes};
    std::size_t dictionary = 0;
    std::size_t size = 0;
    bool last = false;
    // What deflating it made.
    std::unique_ptr<TWipedBytes> out;
    std::size_t made = 0;
    bool deflated = false;
    bool done = false;

    // Deflates the chunk with `stream`, ending it on a byte, or ending the
    // whole stream where it is the last.
    void Deflate(TStream &stream) {
        z_stream &z = stream.Z();
        deflated = false;
        if (!stream.Open() || deflateReset(&z) != Z_OK ||
            (dictionary > 0 && deflateSetDictionary(&z, in.Data(), uInt(dictionary)) != Z_OK))
            return;
        // A sync flush adds an empty stored block of five bytes at most.
        const std::size_t bound = deflateBound(&z, uLong(size)) + 16;
        out = std::make_unique<TWipedBytes>(bound);
        z.next_in = in.Data() + dictionary;
        z.avail_in = uInt(size);
        z.next_out = out->Data();
        z.avail_out = uInt(bound);
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        made = bound - z.avail_out;
        deflated =
            z.avail_in == 0 && z.avail_out > 0 && (last ? result == Z_STREAM_END : result == Z_OK);
        z.next_in = Z_NULL;
    }
};

// The threads that deflate chunks, and the chunks handed to them, in order.
struct TDeflate::TWorkers {
    explicit TWorkers(int level, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            threads.emplace_back([this, level] { Work(level); });
    }
    ~TWorkers() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        work.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }
    TWorkers(const TWorkers &) = delete;
    TWorkers &operator=(const TWorkers &) = delete;

    void Work(int level) {
        TStream stream(level);
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stop || !waiting.empty(); });
            if (waiting.empty())
                return;
            TChunk *chunk = waiting.front();
            waiting.pop_front();
            lock.unlock();
            chunk->Deflate(stream);
            lock.lock();
            chunk->done = true;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable work; // a chunk waits, or the threads stop
    std::condition_variable done; // a chunk is deflated
    std::deque<TChunk *> waiting;
    std::deque<std::unique_ptr<TChunk>> inOrder; // handed over, not yet delivered
    bool stop = false;
    std::vector<std::thread> threads;
};

TDeflate::TDeflate(int level, TSink sink)
    : level_(level), sink_(std::move(sink)), filling_(std::make_unique<TChunk>()) {}

TDeflate::~TDeflate() = default;

bool TDeflate::Write(QByteArrayView bytes) {
    if (failed_ || finished_)
        return false;
    crc_ = Crc32(crc_, bytes);
    in_ += std::uint64_t(bytes.size());
    const auto *next = reinterpret_cast<const unsigned char *>(bytes.data());
    for (auto left = std::size_t(bytes.size()); left > 0;) {
        TChunk &chunk = *filling_;
        const std::size_t now = std::min(left, kChunkBytes - chunk.size);
        std::memcpy(chunk.in.Data() + chunk.dictionary + chunk.size, next, now);
        chunk.size += now;
        next += now;
        left -= now;
        if (chunk.size == kChunkBytes && !Submit(false))
            return false;
    }
    return true;
}

bool TDeflate::Finish() {
    if (failed_ || finished_)
        return false;
    finished_ = true;
    if (!Submit(true))
        return false;
    while (workers_ && !workers_->inOrder.empty())
        if (!DeliverOldest())
            return false;
    return true;
}

bool TDeflate::Submit(bool last) {
    std::unique_ptr<TChunk> chunk = std::move(filling_);
    chunk->last = last;
    if (!last) {
        // The next chunk's dictionary: the 32 KiB that end this one.
        filling_ = std::make_unique<TChunk>();
        const std::size_t all = chunk->dictionary + chunk->size;
        filling_->dictionary = std::min(all, kDictionaryBytes);
        std::memcpy(filling_->in.Data(), chunk->in.Data() + all - filling_->dictionary,
                    filling_->dictionary);
    }
    // A stream that ends within its first chunk (an archive's small parts),
    // or a machine of one processor: deflated here and now.
    const unsigned processors = Processors();
    if (!workers_ && (last || processors <= 1)) {
        TStream stream(level_);
        chunk->Deflate(stream);
        return Deliver(*chunk);
    }
    if (!workers_)
        workers_ = std::make_unique<TWorkers>(level_, std::min(processors, 8U));
    {
        const std::lock_guard lock(workers_->mutex);
        workers_->waiting.push_back(chunk.get());
        workers_->inOrder.push_back(std::move(chunk));
    }
    workers_->work.notify_one();
    // A few chunks ahead of the sink at the most, so the memory stays small.
    while (workers_->inOrder.size() > workers_->threads.size() + 1)
        if (!DeliverOldest())
            return false;
    return true;
}

bool TDeflate::DeliverOldest() {
    std::unique_ptr<TChunk> chunk;
    {
        std::unique_lock lock(workers_->mutex);
        TChunk *oldest = workers_->inOrder.front().get();
        workers_->done.wait(lock, [oldest] { return oldest->done; });
        chunk = std::move(workers_->inOrder.front());
        workers_->inOrder.pop_front();
    }
    return Deliver(*chunk);
}

bool TDeflate::Deliver(const TChunk &chunk) {
    if (chunk.deflated) {
        out_ += chunk.made;
        if (sink_(QByteArrayView(reinterpret_cast<const char *>(chunk.out->Data()),
                                 qsizetype(chunk.made))))
            return true;
    }
    failed_ = true;
    return false;
}

void TDeflate::SetProcessorsForTesting(unsigned processors) {
    processorsForTesting = processors;
}

std::uint32_t Crc32(std::uint32_t crc, QByteArrayView bytes) {
    const auto *next = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype left = bytes.size(); left > 0;) {
        const auto now = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        crc = std::uint32_t(crc32(uLong(crc), next, now));
        next += now;
        left -= now;
    }
    return crc;
}

} // namespace workbook
