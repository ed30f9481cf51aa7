/*
 * Reads a word list that arrives in pieces and keeps its words, each checked, put in the wanted
 * case and free of repeats. Take cuts the pieces into lines, Line strips and checks each one and
 * stores its word, and Finish handles a last line without LF and hands the list over. The first
 * fault is kept, empties the list and stops all further reading. The set of seen words holds only
 * indexes into the list, so list and set must change together.
 */
#include "cli/WordReader.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

using TKind = TWordsFault::TKind;

// The most bytes of a line: dice numbers, a tab, the longest word (three
// bytes a UTF-16 unit at the most) and a CR.
constexpr qsizetype kMostLineBytes = 512;
// Leaves 64 bytes for all that is not the word. The longest word may grow to 149 units (3 * 149 +
// 64 = 511) before the line limit must grow too.
static_assert(kMostLineBytes > 3 * kLongestWord + 64);

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// The word of a line after its dice numbers and a tab, where it has them.
// None where the line is nothing but dice numbers and a tab.
std::optional<QByteArrayView> AfterDice(QByteArrayView line) {
    // "11111", a tab and "abacus" give "abacus". A line of digits alone, or digits followed by
    // anything but a tab, is a word as it stands.
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0 || digits == line.size() || line[digits] != '\t')
        return line;
    if (digits + 1 == line.size())
        return std::nullopt;
    return line.sliced(digits + 1);
}

} // namespace

std::size_t TWordReader::THash::operator()(qsizetype index) const {
    return qHash(words->At(index));
}

bool TWordReader::TSame::operator()(qsizetype a, qsizetype b) const {
    return words->At(a) == words->At(b);
}

TWordReader::TWordReader(TWordRules rules, qsizetype most)
    : rules_(std::move(rules)), most_(most), seen_(0, THash{&words_}, TSame{&words_}) {}

void TWordReader::Reserve(qsizetype bytes) {
    // Lines of five dice, a tab and a word of about seven letters.
    const qsizetype words = std::min(bytes / 14 + 1, most_);
    // An estimate: 14 is five dice, a tab, seven letters and the LF, so 1400 bytes make room for
    // 101 words, or `most_` if that is less.
    words_.Reserve(std::min(bytes, most_ * kLongestWord), words);
    lines_.reserve(std::size_t(words));
    seen_.reserve(std::size_t(words));
}

bool TWordReader::Take(QByteArrayView piece) {
    if (fault_)
        return false;
    // A line cut between pieces waits in pending_: "app" and then "le\npe" give the line "apple"
    // and leave "pe". Cutting at the LF byte cannot split a character, as no longer UTF-8 sequence
    // contains that byte.
    for (qsizetype end = piece.indexOf('\n'); end >= 0; end = piece.indexOf('\n')) {
        bool taken = false;
        if (pending_.isEmpty()) {
            taken = Line(piece.first(end));
        } else {
            pending_.append(piece.first(end));
            taken = Line(pending_);
            pending_.clear();
        }
        if (!taken)
            return false;
        piece = piece.sliced(end + 1);
    }
    // Checked before the bytes are kept, so a text without line ends cannot pile up in memory.
    if (pending_.size() + piece.size() > kMostLineBytes)
        return Fail(TKind::TooLong);
    pending_.append(piece);
    return true;
}

std::variant<TWordList, TWordsFault> TWordReader::Finish() {
    // The result may be ignored, as a failure is left in fault_.
    if (!fault_ && !pending_.isEmpty())
        Line(std::exchange(pending_, QByteArray()));
    if (!fault_ && words_.Count() < 2)
        fault_ = TWordsFault{TKind::TooFew};
    if (fault_)
        return *fault_;
    return std::move(words_);
}

bool TWordReader::Line(QByteArrayView line) {
    if (line.size() > kMostLineBytes)
        return Fail(TKind::TooLong);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line_ == 1 && line.startsWith(kByteOrderMark))
        line = line.sliced(kByteOrderMark.size());
    if (!line.isEmpty()) {
        const std::optional<QByteArrayView> word = AfterDice(line);
        if (!word)
            return Fail(TKind::NoWord);
        // The flag keeps a U+FEFF at the start of the word instead of dropping it, so that Checked
        // refuses it as a format character.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder(*word);
        if (decoder.hasError())
            return Fail(TKind::NotUtf8);
        if (!Checked(text))
            return false;
        const QByteArray cased = CasedWord(*word, rules_.wordCase);
        // Tested on the cased word, the form that is stored. Every text contains an empty
        // separator, so without the first test each word would be refused.
        if (!rules_.separator.isEmpty() && cased.contains(rules_.separator))
            return Fail(TKind::Separator);
        if (words_.Count() == most_)
            return Fail(TKind::TooMany);
        words_.Append(cased);
        lines_.push_back(line_);
        if (const auto [first, added] = seen_.insert(words_.Count() - 1); !added)
            return Fail(TKind::Repeated, 0, lines_[std::size_t(*first)]);
    }
    // Empty lines count too, so that a fault names the line as an editor shows it.
    ++line_;
    return true;
}

bool TWordReader::Checked(QStringView word) {
    if (word.size() > kLongestWord)
        return Fail(TKind::TooLong);
    for (qsizetype i = 0; i < word.size();) {
        const char32_t code = word[i].isHighSurrogate() && i + 1 < word.size()
                                  ? QChar::surrogateToUcs4(word[i], word[i + 1])
                                  : word[i].unicode();
        i += QChar::requiresSurrogates(code) ? 2 : 1;
        // The category is asked before isSpace, so a tab is reported as a control character; a
        // no-break space falls through to Space.
        switch (QChar::category(code)) {
        case QChar::Other_Control:
            return Fail(TKind::ControlCharacter);
        case QChar::Other_Format:
            return Fail(TKind::Invisible, code);
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
            return Fail(TKind::NotText, code);
        default:
            if (QChar::isSpace(code))
                return Fail(TKind::Space);
        }
    }
    return true;
}

// Returns false so that a check can fail and return in one statement. The set is emptied along
// with the list, as its indexes would point at words that are gone.
bool TWordReader::Fail(TWordsFault::TKind kind, char32_t character, std::int64_t firstLine) {
    fault_ = TWordsFault{kind, line_, character, firstLine};
    // What was read is of no use now.
    seen_.clear();
    words_ = TWordList();
    return false;
}
