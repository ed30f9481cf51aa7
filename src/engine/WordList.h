#pragma once

// The words that passphrases are drawn from: UTF-8, in the order they were
// given, held as one text with each word's end recorded, each word written
// in the case its passphrases show it in. The list holds no secret: which
// of its words a passphrase draws is the secret.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <vector>

// How a passphrase's words are written: all in lower case, all in upper
// case, or the first character in title case and the others in lower case.
enum class TWordCase { Lower, Upper, Title };

// `word` (UTF-8) written in `wordCase`, as Unicode's case mappings have it
// (upper case may lengthen a word: "ß" becomes "SS").
QByteArray CasedWord(QByteArrayView word, TWordCase wordCase);

// A word of at most 15 bytes in a slot of 16 of its own, the last its
// size: a passphrase's word is then one aligned read and one write of 16
// bytes, its size in the same read.
struct alignas(16) TWordSlot {
    static constexpr std::size_t kMostBytes = 15;
    char bytes[kMostBytes];
    unsigned char size;
};

class TWordList {
public:
    qsizetype Count() const { return qsizetype(ends_.size()); }
    QByteArrayView At(qsizetype index) const {
        const qsizetype begin = index == 0 ? 0 : ends_[std::size_t(index - 1)];
        return QByteArrayView(text_).sliced(begin, ends_[std::size_t(index)] - begin);
    }
    // The bytes of the longest word, and of all of them.
    qsizetype LongestBytes() const { return longest_; }
    qsizetype TextBytes() const { return text_.size(); }
    // The words in slots, where every one fits one (TWordSlot); none
    // otherwise.
    const TWordSlot *Slots() const { return slots_.empty() ? nullptr : slots_.data(); }

    // Room for words of `bytes` in all, and for `words` of them.
    void Reserve(qsizetype bytes, qsizetype words);
    // Appends a word as it is (no case changed, nothing checked).
    void Append(QByteArrayView word);

private:
    QByteArray text_;
    std::vector<qsizetype> ends_;
    qsizetype longest_ = 0;
    std::vector<TWordSlot> slots_;
};
