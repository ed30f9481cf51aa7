#include "engine/DefaultWords.h"

// kEffLargeWords: every word followed by a line feed, made at build time.
#include "EffLargeWords.h"

TWordList DefaultWords(TWordCase wordCase) {
    const QByteArrayView text(kEffLargeWords, qsizetype(sizeof kEffLargeWords) - 1);
    TWordList words;
    words.Reserve(text.size(), kDefaultWordCount);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        words.Append(CasedWord(text.sliced(start, end - start), wordCase));
        start = end + 1;
    }
    return words;
}
