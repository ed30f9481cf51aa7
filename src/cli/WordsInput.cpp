#include "cli/WordsInput.h"

#include "cli/CliText.h"
#include "cli/ListInput.h"
#include "cli/WordReader.h"
#include "engine/DefaultWords.h"

namespace {

using TKind = TWordsFault::TKind;

QString CodeText(char32_t code) {
    return QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
}

// The faults that name a line.
QString LineFaultText(const TWordsFault &fault, const QString &source,
                      const QByteArray &separator) {
    const QString line = QString::number(fault.line);
    switch (fault.kind) {
    case TKind::NotUtf8:
        return SortenaCli::tr("Line %1 of %2 is not UTF-8 text.").arg(line, source);
    case TKind::ControlCharacter:
        return SortenaCli::tr("Line %1 of %2 holds a control character.").arg(line, source);
    case TKind::Invisible:
        return SortenaCli::tr("Line %1 of %2 holds %3, a formatting character, which shows "
                              "nothing where the word is read.")
            .arg(line, source, CodeText(fault.character));
    case TKind::NotText:
        return SortenaCli::tr("Line %1 of %2 holds %3, which is not a character of text.")
            .arg(line, source, CodeText(fault.character));
    case TKind::Space:
        return SortenaCli::tr("Line %1 of %2 holds a space: a word list has one word a line.")
            .arg(line, source);
    case TKind::NoWord:
        return SortenaCli::tr("Line %1 of %2 holds dice numbers and no word.").arg(line, source);
    case TKind::TooLong:
        return SortenaCli::tr("Line %1 of %2 is longer than a word of %3 UTF-16 units, the "
                              "longest a word list holds.")
            .arg(line, source, QString::number(kLongestWord));
    case TKind::Separator:
        return SortenaCli::tr("Line %1 of %2 holds the separator \"%3\", which would blur "
                              "where its word ends in a passphrase.")
            .arg(line, source, QString::fromUtf8(separator));
    case TKind::Repeated:
        return SortenaCli::tr("Line %1 of %2 repeats the word of line %3 (in the word case "
                              "asked for): a word twice in a list is drawn twice as often.")
            .arg(line, source, QString::number(fault.firstLine));
    case TKind::TooFew:
    case TKind::TooMany:
        break;
    }
    return {};
}

QString FaultText(const TWordsFault &fault, const QString &source, const QByteArray &separator) {
    switch (fault.kind) {
    case TKind::TooFew:
        return SortenaCli::tr("%1 holds fewer than 2 words: a passphrase is drawn from more.")
            .arg(source);
    case TKind::TooMany:
        return SortenaCli::tr("%1 holds more than %2 words, the most a word list holds.")
            .arg(source, QString::number(kMostWords));
    default:
        return LineFaultText(fault, source, separator);
    }
}

constexpr TListInputTexts kInputTexts = {
    QT_TRANSLATE_NOOP("SortenaCli", "The word list cannot be read from standard input: %1"),
    QT_TRANSLATE_NOOP("SortenaCli", "%1 is a folder: the word list is read from a file, or - "
                                    "for standard input."),
    QT_TRANSLATE_NOOP("SortenaCli", "The word list cannot be read from %1: %2"),
};

// A separator that a built-in word holds, which would blur where a word
// ends. Four of the words hold a dash (drop-down, felt-tip, t-shirt,
// yo-yo), yet with the dash itself between words no two draws give the same
// passphrase (neither "drop", "felt", "tip", "t" nor "yo" is a word of the
// list), so the dash is the one separator let through.
std::optional<TUsageError> BuiltInSeparatorRefused(const TWordList &words,
                                                   const QByteArray &separator) {
    if (separator.isEmpty() || separator == "-")
        return std::nullopt;
    for (qsizetype i = 0; i < words.Count(); ++i)
        if (words.At(i).contains(QByteArrayView(separator)))
            return TUsageError{
                SortenaCli::tr("The built-in word \"%1\" holds the separator \"%2\", which would "
                               "blur where a word ends; choose another with --separator.")
                    .arg(QString::fromUtf8(words.At(i)), QString::fromUtf8(separator))};
    return std::nullopt;
}

} // namespace

std::optional<TUsageError> ReadRequestWords(TCliRequest &request) {
    if (!request.passphrase)
        return std::nullopt;
    if (!request.wordlist) {
        request.words = std::make_shared<const TWordList>(DefaultWords(request.wordCase));
        if (std::optional<TUsageError> error =
                BuiltInSeparatorRefused(*request.words, request.passphrase->separator))
            return error;
    } else {
        const QString source =
            request.wordlistPath == "-" ? SortenaCli::tr("standard input") : *request.wordlist;
        TWordReader reader({request.wordCase, request.passphrase->separator});
        const auto reserve = [&reader](qint64 size) { reader.Reserve(qsizetype(size)); };
        if (std::optional<TUsageError> error =
                ReadListInput(request.wordlistPath, source, kInputTexts, reserve,
                              [&reader](QByteArrayView piece) { return reader.Take(piece); }))
            return error;
        auto read = reader.Finish();
        if (const auto *fault = std::get_if<TWordsFault>(&read))
            return TUsageError{FaultText(*fault, source, request.passphrase->separator)};
        request.words = std::make_shared<const TWordList>(std::move(std::get<TWordList>(read)));
    }
    request.longest = std::int32_t(LongestPassphrase(*request.passphrase, *request.words));
    return std::nullopt;
}
