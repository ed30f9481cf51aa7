#include "runtime/Wipe.h"

#include <sodium.h>

namespace runtime {

void Wipe(void *bytes, std::size_t size) {
    if (size > 0)
        sodium_memzero(bytes, size);
}

bool WipeUnshared(QString &text) {
    if (!text.isDetached() || text.capacity() == 0)
        return false;
    // Sole owner: the const view is the string's own buffer, not a copy.
    Wipe(const_cast<QChar *>(text.constData()), std::size_t(text.capacity()) * sizeof(QChar));
    return true;
}

} // namespace runtime
