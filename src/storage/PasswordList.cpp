/*
 * Keeps all text in one growing buffer and appends in two steps: Room secures space for the bytes
 * and one more end offset, then Close counts them in. Stored entries stay as they are until Close,
 * so an allocation that fails in Room loses none. Reading cuts an entry out between two
 * neighbouring offsets.
 */
#include "storage/PasswordList.h"

#include "runtime/SecretMemory.h"
#include "runtime/Wipe.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The most that a run's hint makes room for at once; a larger list grows as
// it fills.
constexpr std::size_t kMostExpectedBytes = std::size_t(1) << 30;
constexpr std::size_t kMostExpectedEntries = std::size_t(1) << 24;

} // namespace

void TPasswordList::TFree::operator()(char *text) const {
    runtime::FreeSecretMemory(text, lockedBytes);
}

TPasswordList::TText TPasswordList::AllocateText(std::size_t bytes) {
    const runtime::TSecretMemory memory = runtime::AllocateSecretMemory(bytes);
    return TText(memory.bytes, TFree{memory.lockedBytes});
}

TPasswordList::TReleaseHook TPasswordList::releaseHook_ = nullptr;

void TPasswordList::SetReleaseHookForTesting(TReleaseHook hook) {
    releaseHook_ = hook;
}

// Owns the buffer, which is therefore freed on return, after the wipe and the hook. `used` has to
// cover every byte written, since the wipe goes no further.
void TPasswordList::Release(TText text, std::size_t used) {
    if (!text)
        return;
    runtime::Wipe(text.get(), used);
    if (releaseHook_)
        releaseHook_(text.get(), used);
}

TPasswordList::~TPasswordList() {
    Release(std::move(text_), size_);
}

void TPasswordList::Reserve(std::size_t bytes) {
    if (bytes <= capacity_)
        return;
    TText grown = AllocateText(bytes);
    if (size_ > 0)
        std::memcpy(grown.get(), text_.get(), size_);
    // The old buffer goes only once the copy is made, so a failed allocation above leaves the list
    // intact.
    Release(std::exchange(text_, std::move(grown)), size_);
    capacity_ = bytes;
}

char *TPasswordList::Room(std::size_t size) {
    const std::size_t end = size_ + size;
    // Doubling keeps repeated copying down: a first entry of 10 bytes gets 4096, and a short one
    // that no longer fits gets 8192.
    if (end > capacity_)
        Reserve(std::max({end, 2 * capacity_, std::size_t(4096)}));
    if (ends_.size() == ends_.capacity())
        ends_.reserve(std::max<std::size_t>(2 * ends_.capacity(), 1024));
    return text_.get() + size_;
}

void TPasswordList::Close(std::size_t size) {
    size_ += size;
    ends_.push_back(size_); // cannot throw: Room made room for it
}

// `bytes` must not point into this list's own text, as Room may free that buffer before the copy.
void TPasswordList::AppendBytes(const char *bytes, std::size_t size) {
    char *out = Room(size);
    if (size > 0)
        std::memcpy(out, bytes, size);
    Close(size);
}

void TPasswordList::AppendAscii(std::string_view password) {
    AppendBytes(password.data(), password.size());
}

void TPasswordList::AppendUtf8(std::string_view password) {
    AppendBytes(password.data(), password.size());
}

void TPasswordList::Append(QStringView password) {
    const bool ascii =
        std::all_of(password.begin(), password.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (ascii) {
        // Each UTF-16 unit becomes one byte here, so the text goes straight into the buffer
        // without a temporary copy.
        char *out = Room(std::size_t(password.size()));
        for (const QChar ch : password)
            *out++ = char(ch.unicode());
        Close(std::size_t(password.size()));
        return;
    }
    QByteArray utf8 = password.toUtf8();
    const runtime::TWipeOnExit wipe(utf8);
    AppendBytes(utf8.constData(), std::size_t(utf8.size()));
}

void TPasswordList::Expect(qsizetype entries, qsizetype characters) {
    if (entries <= 0)
        return;
    try {
        ends_.reserve(ends_.size() + std::min(std::size_t(entries), kMostExpectedEntries));
        if (characters > 0)
            Reserve(size_ + std::min(std::size_t(characters), kMostExpectedBytes));
    } catch (const std::bad_alloc &) {
        // Only a hint: the list grows as it fills instead.
    }
}

QByteArrayView TPasswordList::Utf8At(qsizetype index) const {
    // Entries "ab" and "cde" have the ends 2 and 5, so index 1 covers bytes 2 to 4. An index out
    // of range throws from at().
    const std::size_t begin = index == 0 ? 0 : ends_.at(std::size_t(index - 1));
    const std::size_t end = ends_.at(std::size_t(index));
    return QByteArrayView(text_.get() + begin, qsizetype(end - begin));
}

QString TPasswordList::At(qsizetype index) const {
    return QString::fromUtf8(Utf8At(index));
}

void TPasswordList::Clear() {
    if (text_)
        runtime::Wipe(text_.get(), size_);
    size_ = 0;
    ends_.clear();
}
