#include "runtime/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace runtime {

namespace {

// The code page's name among the encodings Qt knows (through ICU).
QByteArray NameOf(unsigned codePage) {
    if (codePage == kUtf8CodePage)
        return "UTF-8";
    if (codePage == kShiftJisCodePage)
        return "windows-31j";
    return "windows-" + QByteArray::number(codePage);
}

} // namespace

unsigned PlainTextCodePage(QByteArrayView content) {
    // Checked a piece at a time by one decoder, which carries a character
    // across pieces, so that no text as long as the file is made.
    constexpr qsizetype kPiece = qsizetype(64) * 1024;
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < content.size() && !utf8.hasError(); at += kPiece)
        (void)QString(utf8.decode(content.sliced(at, std::min(kPiece, content.size() - at))));
    return utf8.hasError() ? kShiftJisCodePage : kUtf8CodePage;
}

QByteArrayView NewTextFileMark() {
    // Text files on Unix carry no byte-order mark.
    return {};
}

bool Utf8TablesNeedMark() {
    return false;
}

QStringView SystemLineBreak() {
    return u"\n";
}

QString DecodeCodePage(unsigned codePage, QByteArrayView bytes) {
    return QStringDecoder(NameOf(codePage).constData()).decode(bytes);
}

std::optional<QByteArray> EncodeCodePage(unsigned codePage, QStringView text) {
    QStringEncoder encoder(NameOf(codePage).constData());
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || !encoder.isValid())
        return std::nullopt;
    return bytes;
}

} // namespace runtime
