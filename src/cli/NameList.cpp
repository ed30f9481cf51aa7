#include "cli/NameList.h"

#include <algorithm>
#include <cstring>

namespace {

// The length of the UTF-8 sequence at `at` (one character), 0 where none
// is there: a stray continuation byte, an overlong form, a surrogate, a
// code point past U+10FFFF or a sequence cut short. `code` is its code
// point.
int Sequence(const unsigned char *at, const unsigned char *end, char32_t &code) {
    const unsigned char lead = at[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    int length;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (end - at < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

} // namespace

std::variant<TNameList, TNamesFault> ReadNames(QByteArray text, bool tabsAllowed,
                                               std::int64_t most) {
    TNameList names;
    char *const data = text.data();
    const auto *const bytes = reinterpret_cast<const unsigned char *>(data);
    const qsizetype size = text.size();
    qsizetype read = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Each name is moved down over what was left out before it (the mark,
    // line ends, empty lines), so the list lies in the text it was read as.
    qsizetype kept = 0;
    // Room for an end a line (at most), made once: grown by doubling, the
    // ends of ten million names would take twice their room for a moment.
    names.ends_.reserve(std::size_t(
        std::min<std::int64_t>(std::count(data + read, data + size, '\n') + 1, most + 1)));
    for (std::int64_t line = 1; read < size; ++line) {
        const void *newline = std::memchr(data + read, '\n', std::size_t(size - read));
        qsizetype end = newline ? static_cast<const char *>(newline) - data : size;
        const qsizetype next = newline ? end + 1 : size;
        if (newline && end > read && data[end - 1] == '\r')
            --end;
        for (qsizetype at = read; at < end;) {
            char32_t code = 0;
            const int length = Sequence(bytes + at, bytes + end, code);
            if (length == 0)
                return TNamesFault{TNamesFault::TKind::NotUtf8, line};
            if (code == U'\t' && !tabsAllowed)
                return TNamesFault{TNamesFault::TKind::Tab, line};
            if (code != U'\t' && IsControl(code))
                return TNamesFault{TNamesFault::TKind::ControlCharacter, line};
            at += length;
        }
        if (end > read) {
            if (names.Count() == most)
                return TNamesFault{TNamesFault::TKind::TooMany, line};
            std::memmove(data + kept, data + read, std::size_t(end - read));
            kept += end - read;
            names.ends_.push_back(kept);
        }
        read = next;
    }
    if (names.ends_.empty())
        return TNamesFault{TNamesFault::TKind::NoNames, 0};
    text.truncate(kept);
    names.text_ = std::move(text);
    return names;
}
