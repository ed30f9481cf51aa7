#pragma once

// What the process frees, as the heap had it at that moment: this header
// puts the test executable's own free() and realloc() in front of the C
// library's (every library of the process, Qt included, frees through them),
// and while recording copies each block it frees into a fixed arena before
// the block goes back to the heap. Include it in exactly one file of a test
// executable. Not with AddressSanitizer, which has a heap of its own:
// FreedMemory::Available() is false there.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define SORTENA_FREED_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORTENA_FREED_MEMORY 0
#endif
#endif
#ifndef SORTENA_FREED_MEMORY
#define SORTENA_FREED_MEMORY 1
#endif

namespace FreedMemory {

// Room for what one test frees: blocks up to kMostPerBlock bytes are kept
// whole, larger ones by their first kMostPerBlock bytes.
inline constexpr std::size_t kArenaBytes = std::size_t(256) << 20;
inline constexpr std::size_t kMostPerBlock = std::size_t(1) << 20;
inline char arena[kArenaBytes];
inline std::size_t used = 0;
inline bool overflowed = false;
inline std::atomic<bool> recording{false};
inline std::atomic_flag busy = ATOMIC_FLAG_INIT;

inline constexpr bool Available() {
    return SORTENA_FREED_MEMORY != 0;
}

inline void Record(const void *block, std::size_t size) {
    if (!recording.load(std::memory_order_relaxed) || !block)
        return;
    while (busy.test_and_set(std::memory_order_acquire)) {
    }
    size = size < kMostPerBlock ? size : kMostPerBlock;
    if (used + size + 1 <= kArenaBytes) {
        std::memcpy(arena + used, block, size);
        used += size;
        arena[used++] = '\0'; // blocks are not joined into one text
    } else {
        overflowed = true;
    }
    busy.clear(std::memory_order_release);
}

// Records what is freed for the scope's length.
class TRecording {
public:
    TRecording() {
        used = 0;
        overflowed = false;
        recording = true;
    }
    ~TRecording() { recording = false; }
    TRecording(const TRecording &) = delete;
    TRecording &operator=(const TRecording &) = delete;
};

// The texts among `texts` (each at least 8 characters) that some block freed
// while recording held whole, as one byte a character (UTF-8 of ASCII) or
// as UTF-16.
inline QStringList FoundIn(const QStringList &texts) {
    auto firstBytes = [](const char *bytes) {
        quint64 word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    };
    struct TNeedle {
        QByteArray bytes;
        qsizetype text;
    };
    QList<TNeedle> needles;
    QHash<quint64, QList<qsizetype>> byFirstBytes;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts[i];
        for (const QByteArray &bytes :
             {text.toUtf8(), QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                        text.size() * qsizetype(sizeof(char16_t)))}) {
            if (bytes.size() < 8)
                continue;
            byFirstBytes[firstBytes(bytes.constData())].append(needles.size());
            needles.append({bytes, i});
        }
    }
    QList<bool> seen(texts.size(), false);
    QStringList found;
    const QByteArrayView freed(arena, qsizetype(used));
    for (qsizetype at = 0; at + 8 <= freed.size(); ++at) {
        const auto hit = byFirstBytes.constFind(firstBytes(freed.data() + at));
        if (hit == byFirstBytes.cend())
            continue;
        for (const qsizetype needle : *hit) {
            const TNeedle &n = needles[needle];
            if (!seen[n.text] && freed.sliced(at).startsWith(n.bytes)) {
                seen[n.text] = true;
                found.append(texts[n.text]);
            }
        }
    }
    return found;
}

// How many times `text` (as UTF-16) lies in the blocks freed while
// recording.
inline int Occurrences(const QString &text) {
    const QByteArrayView needle(reinterpret_cast<const char *>(text.utf16()),
                                text.size() * qsizetype(sizeof(char16_t)));
    const QByteArrayView freed(arena, qsizetype(used));
    int count = 0;
    for (qsizetype at = freed.indexOf(needle); at >= 0; at = freed.indexOf(needle, at + 1))
        ++count;
    return count;
}

} // namespace FreedMemory

#if SORTENA_FREED_MEMORY
extern "C" {
void __libc_free(void *block);
void *__libc_malloc(std::size_t size);
void *__libc_realloc(void *block, std::size_t size);

void free(void *block) {
    if (block && FreedMemory::recording.load(std::memory_order_relaxed))
        FreedMemory::Record(block, malloc_usable_size(block));
    __libc_free(block);
}

// A block that realloc moves is freed inside the C library; while
// recording, it is moved here instead, so that the old block is seen.
void *realloc(void *block, std::size_t size) {
    if (!block || size == 0 || !FreedMemory::recording.load(std::memory_order_relaxed))
        return __libc_realloc(block, size);
    const std::size_t old = malloc_usable_size(block);
    if (size <= old)
        return block;
    void *moved = __libc_malloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, old);
    FreedMemory::Record(block, old);
    __libc_free(block);
    return moved;
}
}
#endif
