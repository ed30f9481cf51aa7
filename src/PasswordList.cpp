/*
 * Packs passwords into one buffer and finds each by its end and the one before: lengths 8 and 10
 * give ends 8 and 18, so entry 1 is the 10 bytes from 8.
 */
#include "PasswordList.h"

#include <algorithm>

void TPasswordList::Append(QStringView password) {
    const qsizetype start = text_.size();
    const bool ascii =
        std::all_of(password.begin(), password.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (ascii) {
        const qsizetype end = start + password.size();
        // Room at least doubles, so long lists seldom reallocate: capacity 100 and end 120 reserve
        // 200.
        if (end > text_.capacity())
            text_.reserve(std::max(end, 2 * text_.capacity()));
        text_.resize(end);
        char *out = text_.data() + start;
        for (const QChar ch : password)
            *out++ = char(ch.unicode());
    } else {
        text_.append(password.toUtf8());
    }
    ends_.append(text_.size());
}

// The view holds only until the next Append or Clear.
QByteArrayView TPasswordList::Utf8At(qsizetype index) const {
    const qsizetype begin = index == 0 ? 0 : ends_.at(index - 1);
    return QByteArrayView(text_.constData() + begin, ends_.at(index) - begin);
}

QString TPasswordList::At(qsizetype index) const {
    return QString::fromUtf8(Utf8At(index));
}

void TPasswordList::Clear() {
    text_.resize(0);
    ends_.clear();
}
