#pragma once
// Text in the code pages of Windows (the ANSI code pages: 932 Shift_JIS,
// 1252 Western, 65001 UTF-8, ...), in which text files without a
// byte-order mark are read and written as the system's profile functions
// and the run-time library's text files take them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace runtime {

constexpr unsigned kUtf8CodePage = 65001;
constexpr unsigned kShiftJisCodePage = 932;

// The code page of a text file that carries no byte-order mark: on Windows
// the ANSI code page (GetACP), whatever the bytes; elsewhere UTF-8 where the
// bytes are valid UTF-8, otherwise Shift_JIS (a file from Japanese Windows).
unsigned PlainTextCodePage(QByteArrayView content);

// What a new text file of the program's (a saved list) starts with: UTF-8's
// byte-order mark where the ANSI code page is UTF-8 (Windows), otherwise
// nothing.
QByteArrayView NewTextFileMark();

// Whether UTF-8 tables (CSV) for the system's spreadsheet programs start
// with the byte-order mark, without which they read them in the ANSI code
// page: on Windows; elsewhere UTF-8 is the default.
bool Utf8TablesNeedMark();

// The line break of a new line in a text file of no line break yet (or
// only LF ones): CR LF on Windows, LF elsewhere.
QStringView SystemLineBreak();

// Bytes in a code page as text, and text as bytes: none where a character
// has no bytes in the code page (nothing is replaced by a look-alike or a
// question mark).
QString DecodeCodePage(unsigned codePage, QByteArrayView bytes);
std::optional<QByteArray> EncodeCodePage(unsigned codePage, QStringView text);

} // namespace runtime
