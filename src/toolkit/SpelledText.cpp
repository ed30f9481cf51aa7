/*
 * Builds the spoken form of a text in one pass, choosing the language once from the locale.
 * Letters get a word for their case, symbols are looked up in a fixed table of names, and what the
 * table lacks is copied as it is. In English "aB-1" gives "a, capital B, hyphen, 1"; in Japanese
 * it gives "小文字 a、大文字 B、ハイフン、1".
 */
#include "toolkit/SpelledText.h"

#include <algorithm>
#include <array>

namespace toolkit {

namespace {

struct TSymbolName {
    char16_t symbol;
    const char16_t *japanese;
    const char16_t *english;
};

// Every printable ASCII character that is neither a letter nor a digit.
constexpr std::array<TSymbolName, 33> kSymbolNames = {{
    {u' ', u"スペース", u"space"},
    {u'!', u"感嘆符", u"exclamation mark"},
    {u'"', u"二重引用符", u"quotation mark"},
    {u'#', u"シャープ", u"number sign"},
    {u'$', u"ドル記号", u"dollar sign"},
    {u'%', u"パーセント", u"percent sign"},
    {u'&', u"アンパサンド", u"ampersand"},
    {u'\'', u"アポストロフィ", u"apostrophe"},
    {u'(', u"左丸括弧", u"left parenthesis"},
    {u')', u"右丸括弧", u"right parenthesis"},
    {u'*', u"アスタリスク", u"asterisk"},
    {u'+', u"プラス", u"plus sign"},
    {u',', u"カンマ", u"comma"},
    {u'-', u"ハイフン", u"hyphen"},
    {u'.', u"ピリオド", u"period"},
    {u'/', u"スラッシュ", u"slash"},
    {u':', u"コロン", u"colon"},
    {u';', u"セミコロン", u"semicolon"},
    {u'<', u"小なり", u"less-than sign"},
    {u'=', u"イコール", u"equals sign"},
    {u'>', u"大なり", u"greater-than sign"},
    {u'?', u"疑問符", u"question mark"},
    {u'@', u"アットマーク", u"at sign"},
    {u'[', u"左角括弧", u"left bracket"},
    {u'\\', u"バックスラッシュ", u"backslash"},
    {u']', u"右角括弧", u"right bracket"},
    {u'^', u"キャレット", u"caret"},
    {u'_', u"アンダースコア", u"underscore"},
    {u'`', u"バッククォート", u"grave accent"},
    {u'{', u"左波括弧", u"left brace"},
    {u'|', u"縦線", u"vertical bar"},
    {u'}', u"右波括弧", u"right brace"},
    {u'~', u"チルダ", u"tilde"},
}};

} // namespace

QString SpelledText(QStringView text, const QLocale &locale) {
    const bool japanese = locale.language() == QLocale::Japanese;
    const QString comma = japanese ? QStringLiteral("、") : QStringLiteral(", ");
    QString spelled;
    for (const QChar ch : text) {
        // Testing the result rather than a position is enough, because every pass adds at least
        // the character itself.
        if (!spelled.isEmpty())
            spelled += comma;
        const char16_t code = ch.unicode();
        // Compared by code range, so only ASCII letters get a case word; an accented capital such
        // as "É" is copied without one.
        if (code >= u'A' && code <= u'Z') {
            spelled += japanese ? QStringLiteral("大文字 ") : QStringLiteral("capital ");
            spelled += ch;
        } else if (code >= u'a' && code <= u'z') {
            // English leaves a small letter bare, the missing "capital" telling its case; Japanese
            // names both cases.
            spelled += japanese ? QStringLiteral("小文字 ") : QString();
            spelled += ch;
        } else {
            // Digits come here too: they have no row in the table, so the search fails and they
            // are copied.
            const auto *found =
                std::find_if(kSymbolNames.cbegin(), kSymbolNames.cend(),
                             [code](const TSymbolName &n) { return n.symbol == code; });
            if (found != kSymbolNames.cend())
                spelled += QString::fromUtf16(japanese ? found->japanese : found->english);
            else
                spelled += ch;
        }
    }
    return spelled;
}

} // namespace toolkit
