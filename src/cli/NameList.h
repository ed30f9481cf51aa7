#pragma once

// The account names that sortena-cli pairs with its passwords (--names):
// UTF-8 text, one name a line, checked line by line as it arrives and all
// read before the first password is made.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

// The longest name, in UTF-16 units: the most a spreadsheet cell holds.
inline constexpr std::int64_t kLongestName = 32'767;

// What is wrong with a file of names, and on which line (from 1).
struct TNamesFault {
    enum class TKind {
        NotUtf8,          // not UTF-8 text
        ControlCharacter, // a control character (a tab is allowed where it says so)
        Tab,              // a tab, where fields are separated by tabs
        Misleading,       // a direction control or a line or paragraph separator
        NotText,          // U+FFFE or U+FFFF, no character of text
        Invisible,        // nothing but spaces and invisible characters
        FormulaStart,     // a start that a spreadsheet runs as a formula
        TooLong,          // longer than kLongestName
        NoNames,          // nothing but empty lines
        TooMany,          // more names than one call makes passwords
    } kind;
    std::int64_t line = 0;
    char32_t character = 0; // the one refused, for Misleading and NotText
};

// What a name may hold where its format allows it: a tab (not where tabs
// separate the fields), and a start that a spreadsheet runs as a formula
// (not where a spreadsheet reads the fields from text: CSV, TSV).
struct TNameRules {
    bool tabs = true;
    bool formulaStarts = true;
};

// The names, in the order of their lines, empty lines left out; held as one
// text, each name's end recorded.
class TNameList {
public:
    std::int64_t Count() const { return std::int64_t(ends_.size()); }
    QByteArrayView At(std::int64_t index) const {
        const qsizetype begin = index == 0 ? 0 : ends_[std::size_t(index - 1)];
        return QByteArrayView(text_).sliced(begin, ends_[std::size_t(index)] - begin);
    }

private:
    friend class TNameReader;
    QByteArray text_;
    // Grown a block at a time: no room made for more names than there are,
    // and none copied on the way.
    std::deque<qsizetype> ends_;
};

// Reads the names of a text that comes in pieces, checking each line as it
// arrives: lines that end with LF or CR LF (the last one may end without),
// a leading byte-order mark ignored, empty lines skipped. Every name must
// be UTF-8 text of at most kLongestName UTF-16 units, with something
// visible in it, and hold no control character (a tab only as `rules`
// allow), no direction control, no line or paragraph separator and neither
// U+FFFE nor U+FFFF; there must be from 1 to `most` of them. Only the names
// are kept, and the line still arriving: a line past the limits is refused
// as soon as it is, before the rest of it comes.
class TNameReader {
public:
    TNameReader(TNameRules rules, std::int64_t most) : rules_(rules), most_(most) {}

    // Makes room for names of `bytes` in all, where the text's size is known
    // before it comes (a file): no growing on the way.
    void Reserve(qsizetype bytes) { names_.text_.reserve(bytes); }
    // Takes the next piece of the text; false once something is wrong, and
    // from then on (Finish tells what).
    bool Take(QByteArrayView piece);
    // The text has ended: its names, or what is wrong with them. Once.
    std::variant<TNameList, TNamesFault> Finish();

private:
    bool Fail(TNamesFault::TKind kind, char32_t character = 0);
    bool Character(char32_t code);
    bool EndLine();

    TNameRules rules_;
    std::int64_t most_;
    TNameList names_;
    std::optional<TNamesFault> fault_;
    // Where the text is: its line, the bytes of an unfinished UTF-8
    // sequence, a CR that an LF may follow.
    std::int64_t line_ = 1;
    int continuations_ = 0;
    char32_t code_ = 0;
    unsigned char lowest_ = 0x80;
    unsigned char highest_ = 0xBF;
    bool carriageReturn_ = false;
    bool started_ = false; // past the place of a byte-order mark
    bool marked_ = false;  // the first line starts with one, still in its text
    // The line so far, in the list's text after the last name.
    qsizetype lineStart_ = 0;
    std::int64_t units_ = 0;
    bool visible_ = false;
};

// The names of a whole text, read as TNameReader reads them.
std::variant<TNameList, TNamesFault> ReadNames(QByteArrayView text, TNameRules rules,
                                               std::int64_t most);
