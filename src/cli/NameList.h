#pragma once

// The account names that sortena-cli pairs with its passwords (--names):
// UTF-8 text, one name a line, read and checked whole before the first
// password is made.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <variant>
#include <vector>

// What is wrong with a file of names, and on which line (from 1).
struct TNamesFault {
    enum class TKind {
        NotUtf8,          // not UTF-8 text
        ControlCharacter, // a control character (a tab is allowed where it says so)
        Tab,              // a tab, where fields are separated by tabs
        NoNames,          // nothing but empty lines
        TooMany,          // more names than one call makes passwords
    } kind;
    std::int64_t line = 0;
};

// The names, in the order of their lines, empty lines left out; held in the
// text they were read as, each name's end recorded.
class TNameList {
public:
    std::int64_t Count() const { return std::int64_t(ends_.size()); }
    QByteArrayView At(std::int64_t index) const {
        const qsizetype begin = index == 0 ? 0 : ends_[std::size_t(index - 1)];
        return QByteArrayView(text_).sliced(begin, ends_[std::size_t(index)] - begin);
    }

private:
    friend std::variant<TNameList, TNamesFault> ReadNames(QByteArray text, bool tabsAllowed,
                                                          std::int64_t most);
    QByteArray text_;
    std::vector<qsizetype> ends_;
};

// The names of `text`: lines that end with LF or CR LF (the last one may
// end without), a leading byte-order mark ignored, empty lines skipped.
// Every name must be UTF-8 text without control characters (nor tabs,
// unless `tabsAllowed`), and there must be from 1 to `most` of them. The
// text is taken over and made into the list where it lies.
std::variant<TNameList, TNamesFault> ReadNames(QByteArray text, bool tabsAllowed,
                                               std::int64_t most);
