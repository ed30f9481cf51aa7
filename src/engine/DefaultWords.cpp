#include "engine/DefaultWords.h"

// kEffLargeWords: every word followed by a line feed, made at build time.
#include "EffLargeWords.h"

#include <algorithm>

namespace {

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

TWordList DefaultWords(TWordCase wordCase) {
    const QByteArrayView text(kEffLargeWords, qsizetype(sizeof kEffLargeWords) - 1);
    TWordList words;
    words.Reserve(text.size(), kDefaultWordCount);
    // The words are of lower-case ASCII letters and dashes, 3 to 9 of them
    // (the build checks that): written in the other cases a byte at a time,
    // as CasedWord would, without a text of their own.
    char cased[16];
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        const QByteArrayView word = text.sliced(start, end - start);
        start = end + 1;
        if (wordCase == TWordCase::Lower) {
            words.Append(word);
            continue;
        }
        const qsizetype size = std::min(word.size(), qsizetype(sizeof cased));
        for (qsizetype i = 0; i < size; ++i)
            cased[i] = wordCase == TWordCase::Upper || i == 0 ? AsciiUpper(word[i]) : word[i];
        words.Append(QByteArrayView(cased, size));
    }
    return words;
}
