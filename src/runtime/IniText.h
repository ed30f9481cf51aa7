#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace runtime {

// The text operations behind TIniFile, on the file's bytes in the file's own
// encoding, as the Windows profile functions take it: UTF-16 LE when the
// bytes start with its byte-order mark, UTF-8 when they are valid UTF-8
// (with or without a byte-order mark), otherwise Shift_JIS (code page 932).
// An empty file is UTF-8. Section and key names match without regard to
// letter case; spaces and tabs around names and values do not count; only
// the first section of a name is used.
namespace ini {

enum class TEncoding { Utf8, Utf16, ShiftJis };

// The encoding of a file with these bytes.
TEncoding EncodingOf(QByteArrayView content);

// The value of `key` in `section`, or none when the section or key is missing.
std::optional<QString> Lookup(QByteArrayView content, QStringView section, QStringView key);

// `content` with `key` in `section` set to `value`: the key's line is
// replaced where it stands, or the key is added at the end of its section,
// or the section at the end of the text. Every other line stays byte for
// byte; new lines end as the text's lines already do (LF for a text without
// CR LF). `value` must hold no line break. None when the file's encoding
// cannot hold the key or the value (an emoji in a Shift_JIS file).
std::optional<QByteArray> WithValue(QByteArrayView content, QStringView section, QStringView key,
                                    QStringView value);

// The bytes of a line break in a file with this content, as its new lines
// get one.
QByteArray LineBreakOf(QByteArrayView content);

} // namespace ini

} // namespace runtime
