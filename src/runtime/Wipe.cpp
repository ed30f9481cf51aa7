/*
 * Zeroes memory through sodium_memzero, and uses that to wipe the buffer an append outgrows and
 * the whole buffer of an unshared string.
 */
#include "runtime/Wipe.h"

#include <sodium.h>

namespace runtime {

void Wipe(void *bytes, std::size_t size) {
    if (size > 0)
        sodium_memzero(bytes, size);
}

void AppendWithoutCopies(QByteArray &content, QByteArrayView piece) {
    if (content.size() + piece.size() > content.capacity()) {
        QByteArray larger;
        // With capacity 100 and 90 bytes held, 20 more give 200; a piece of 300 needs 390, more
        // than doubling gives.
        larger.reserve(std::max(2 * content.capacity(), content.size() + piece.size()));
        larger.append(content);
        Wipe(content.data(), std::size_t(content.capacity()));
        content.swap(larger);
    }
    content.append(piece);
}

bool WipeUnshared(QString &text) {
    if (!text.isDetached() || text.capacity() == 0)
        return false;
    // Sole owner: the const view is the string's own buffer, not a copy.
    Wipe(const_cast<QChar *>(text.constData()), std::size_t(text.capacity()) * sizeof(QChar));
    return true;
}

} // namespace runtime
