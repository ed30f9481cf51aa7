#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace runtime {

// The text operations behind TIniFile, on the file's bytes in the file's own
// encoding, as the Windows profile functions take it: UTF-16 LE when the
// bytes start with its byte-order mark, UTF-8 after UTF-8's, otherwise the
// code page of a plain text file (CodePage.h: the ANSI code page on
// Windows; elsewhere UTF-8 when the bytes are valid UTF-8, else Shift_JIS).
// An empty file is such a plain one. Section and key names match without regard to
// letter case; spaces and tabs around names and values do not count; only
// the first section of a name is used.
namespace ini {

// By the numbers of Windows' code pages: any ANSI code page besides these.
enum class TEncoding : unsigned { Utf8 = 65001, Utf16 = 1200, ShiftJis = 932 };

// The encoding of a file with these bytes.
TEncoding EncodingOf(QByteArrayView content);

// The value of `key` in `section`, or none when the section or key is missing.
std::optional<QString> Lookup(QByteArrayView content, QStringView section, QStringView key);
// The same for several keys in one pass, in their order; only the lines of
// the section are decoded.
QList<std::optional<QString>> Lookup(QByteArrayView content, QStringView section,
                                     const QList<QStringView> &keys);

// `content` with `key` in `section` set to `value`: the key's line is
// replaced where it stands, or the key is added at the end of its section,
// or the section at the end of the text. Every other line stays byte for
// byte; new lines end as the text's lines already do (for a text without
// CR LF, as the system's text files: LF, or CR LF on Windows). `value` must hold no line break.
// None when the file's encoding cannot hold the key or the value (an emoji in a Shift_JIS file).
std::optional<QByteArray> WithValue(QByteArrayView content, QStringView section, QStringView key,
                                    QStringView value);

// The bytes of a line break in a file with this content, as its new lines
// get one.
QByteArray LineBreakOf(QByteArrayView content);

} // namespace ini

} // namespace runtime
