/*
 * Writes words in a chosen case, with a byte-wise path for ASCII and Qt's Unicode mappings for the
 * rest, and stores words as one joined text with end offsets. Beside that text it keeps fixed-size
 * slots for as long as every word fits one.
 */
#include "engine/WordList.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace {

bool IsAscii(QByteArrayView word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return (c & 0x80) == 0; });
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The same for ASCII words (every word of the built-in list), byte by byte.
QByteArray CasedAscii(QByteArrayView word, TWordCase wordCase) {
    QByteArray cased(word.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < word.size(); ++i)
        cased[i] = wordCase == TWordCase::Upper || (wordCase == TWordCase::Title && i == 0)
                       ? AsciiUpper(word[i])
                       : AsciiLower(word[i]);
    return cased;
}

} // namespace

QByteArray CasedWord(QByteArrayView word, TWordCase wordCase) {
    if (IsAscii(word))
        return CasedAscii(word, wordCase);
    // An empty word counts as ASCII and has already returned, so the text has a first character to
    // look at below.
    const QString text = QString::fromUtf8(word);
    switch (wordCase) {
    case TWordCase::Lower:
        return text.toLower().toUtf8();
    case TWordCase::Upper:
        return text.toUpper().toUtf8();
    case TWordCase::Title:
        break;
    }
    // The first character, a surrogate pair where it is one, in title case
    // (the digraphs' own forms: "ǆ" becomes "ǅ").
    const qsizetype first = text.size() > 1 && text[0].isHighSurrogate() ? 2 : 1;
    const char32_t code = first == 2 ? QChar::surrogateToUcs4(text[0], text[1]) : text[0].unicode();
    const char32_t title = QChar::toTitleCase(code);
    return (QString::fromUcs4(&title, 1) + text.sliced(first).toLower()).toUtf8();
}

void TWordList::Reserve(qsizetype bytes, qsizetype words) {
    text_.reserve(bytes);
    ends_.reserve(std::size_t(words));
    slots_.reserve(std::size_t(words));
}

void TWordList::Append(QByteArrayView word) {
    text_.append(word);
    // Each end is also the next word's start: "ab" then "cde" gives ends 2 and 5, so At(1) takes 3
    // bytes from 2.
    ends_.push_back(text_.size());
    longest_ = std::max(longest_, word.size());
    if (longest_ > qsizetype(TWordSlot::kMostBytes)) {
        // The longest size never shrinks, so after one word of 16 bytes or more every later call
        // returns here too, and Slots() stays null rather than covering only some words.
        slots_ = std::vector<TWordSlot>();
        return;
    }
    // Zeroed first, so the bytes past a short word are zero.
    TWordSlot slot{};
    std::memcpy(slot.bytes, word.data(), std::size_t(word.size()));
    slot.size = static_cast<unsigned char>(word.size());
    slots_.push_back(slot);
}
