#include "runtime/CodePage.h"

#include <windows.h>

namespace runtime {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

} // namespace

unsigned PlainTextCodePage(QByteArrayView) {
    return ::GetACP();
}

QByteArrayView NewTextFileMark() {
    return ::GetACP() == kUtf8CodePage ? QByteArrayView(kUtf8Mark) : QByteArrayView();
}

bool Utf8TablesNeedMark() {
    return true;
}

QStringView SystemLineBreak() {
    return u"\r\n";
}

QString DecodeCodePage(unsigned codePage, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    // Bytes that are no character of the code page read as U+FFFD, as the
    // system's profile functions read them.
    const int size =
        ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString text(size, Qt::Uninitialized);
    ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()),
                          reinterpret_cast<wchar_t *>(text.data()), size);
    return text;
}

std::optional<QByteArray> EncodeCodePage(unsigned codePage, QStringView text) {
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    // UTF-8 has bytes for everything but a lone surrogate; the other code
    // pages are asked whether a default character stood in.
    const bool utf8 = codePage == kUtf8CodePage;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL *usedDefault = utf8 ? nullptr : &defaulted;
    const int size = ::WideCharToMultiByte(codePage, flags, wide, int(text.size()), nullptr, 0,
                                           nullptr, usedDefault);
    if (size <= 0 || defaulted)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(codePage, flags, wide, int(text.size()), bytes.data(), size, nullptr,
                          usedDefault);
    return bytes;
}

} // namespace runtime
