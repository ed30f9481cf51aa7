#include "cli/NameList.h"

namespace {

using TKind = TNamesFault::TKind;

// How many continuation bytes follow the lead byte of a UTF-8 sequence, 0
// where it leads none (a continuation byte, an overlong form's lead, a
// byte past U+10FFFF's). `code` starts the code point; `lowest` and
// `highest` bound the next byte, so that no overlong form, surrogate or
// code point past U+10FFFF gets through.
int Continuations(unsigned char lead, char32_t &code, unsigned char &lowest,
                  unsigned char &highest) {
    lowest = 0x80;
    highest = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        code = lead & 0x1F;
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        code = lead & 0x0F;
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        code = lead & 0x07;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
        return 3;
    }
    return 0;
}

bool IsControl(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// What makes a list show something other than it holds: the direction
// controls (the marks, embeddings, overrides and isolates) and the line and
// paragraph separators.
bool IsMisleading(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x2028 || code == 0x2029;
}

// The space separators, the tab and what shows nothing: the zero-width
// space, the joiners (which some scripts need between letters), the word
// joiner and the byte-order mark.
bool IsInvisible(char32_t code) {
    return code == U' ' || code == U'\t' || code == 0x00A0 || code == 0x1680 ||
           (code >= 0x2000 && code <= 0x200D) || code == 0x202F || code == 0x205F ||
           code == 0x2060 || code == 0x3000 || code == 0xFEFF;
}

// What a spreadsheet runs as a formula at the start of a field; Japanese
// ones take the full-width signs for the same.
bool IsFormulaStart(char32_t code) {
    switch (code) {
    case U'=':
    case U'+':
    case U'-':
    case U'@':
    case U'\t':
    case 0xFF1D: // ＝
    case 0xFF0B: // ＋
    case 0xFF0D: // －
    case 0xFF20: // ＠
        return true;
    default:
        return false;
    }
}

} // namespace

bool TNameReader::Take(QByteArrayView piece) {
    if (fault_)
        return false;
    const auto *const bytes = reinterpret_cast<const unsigned char *>(piece.data());
    // A name's bytes are kept a run at a time: from `run` up to a line's
    // end, a CR or the piece's end.
    qsizetype run = 0;
    auto keep = [&](qsizetype end) { names_.text_.append(piece.data() + run, end - run); };
    for (qsizetype at = 0; at < piece.size(); ++at) {
        const unsigned char byte = bytes[at];
        if (continuations_ > 0) {
            if (byte < lowest_ || byte > highest_)
                return Fail(TKind::NotUtf8);
            code_ = (code_ << 6) | (byte & 0x3F);
            lowest_ = 0x80;
            highest_ = 0xBF;
            if (--continuations_ == 0 && !Character(code_))
                return false;
            continue;
        }
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (byte != '\n')
                return Fail(TKind::ControlCharacter);
        }
        if (byte == '\n' || byte == '\r') {
            keep(at);
            run = at + 1;
            // A CR waits for the LF that makes it a line's end.
            carriageReturn_ = byte == '\r';
            if (!carriageReturn_ && !EndLine())
                return false;
        } else if (byte > ' ' && byte < 0x7F && units_ > 0) {
            // A run of printable ASCII within a name (most of what names
            // hold): nothing in it to refuse, all of it visible.
            qsizetype end = at + 1;
            while (end < piece.size() && bytes[end] > ' ' && bytes[end] < 0x7F)
                ++end;
            units_ += end - at;
            visible_ = true;
            if (units_ > kLongestName)
                return Fail(TKind::TooLong);
            at = end - 1;
        } else if (byte < 0x80) {
            if (!Character(byte))
                return false;
        } else {
            continuations_ = Continuations(byte, code_, lowest_, highest_);
            if (continuations_ == 0)
                return Fail(TKind::NotUtf8);
        }
    }
    keep(piece.size());
    return true;
}

std::variant<TNameList, TNamesFault> TNameReader::Finish() {
    if (!fault_) {
        if (continuations_ > 0)
            Fail(TKind::NotUtf8);
        else if (carriageReturn_)
            Fail(TKind::ControlCharacter);
        else if (EndLine() && names_.Count() == 0)
            fault_ = TNamesFault{TKind::NoNames, 0};
    }
    if (fault_)
        return *fault_;
    return std::move(names_);
}

bool TNameReader::Fail(TNamesFault::TKind kind, char32_t character) {
    fault_ = TNamesFault{kind, line_, character};
    // What was read is of no use now.
    names_ = TNameList();
    return false;
}

bool TNameReader::Character(char32_t code) {
    if (!started_) {
        started_ = true;
        if (code == 0xFEFF) {
            marked_ = true;
            return true;
        }
    }
    if (code == U'\t' && !rules_.tabs)
        return Fail(TKind::Tab);
    if (code != U'\t' && IsControl(code))
        return Fail(TKind::ControlCharacter);
    if (IsMisleading(code))
        return Fail(TKind::Misleading, code);
    if (code == 0xFFFE || code == 0xFFFF)
        return Fail(TKind::NotText, code);
    if (units_ == 0 && !rules_.formulaStarts && IsFormulaStart(code))
        return Fail(TKind::FormulaStart);
    units_ += code >= 0x10000 ? 2 : 1;
    if (units_ > kLongestName)
        return Fail(TKind::TooLong);
    visible_ = visible_ || !IsInvisible(code);
    return true;
}

bool TNameReader::EndLine() {
    QByteArray &text = names_.text_;
    if (marked_) {
        text.remove(lineStart_, 3);
        marked_ = false;
    }
    started_ = true;
    if (text.size() > lineStart_) {
        if (!visible_)
            return Fail(TKind::Invisible);
        if (names_.Count() == most_)
            return Fail(TKind::TooMany);
        names_.ends_.push_back(text.size());
        lineStart_ = text.size();
    }
    ++line_;
    units_ = 0;
    visible_ = false;
    return true;
}

std::variant<TNameList, TNamesFault> ReadNames(QByteArrayView text, TNameRules rules,
                                               std::int64_t most) {
    TNameReader reader(rules, most);
    reader.Take(text);
    return reader.Finish();
}
