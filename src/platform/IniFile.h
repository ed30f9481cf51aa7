#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// A write to the INI file that could not be done.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// The text operations behind TIniFile, on the file's bytes. Section and key
// names match without regard to letter case; spaces and tabs around names
// and values do not count; only the first section of a name is used.
namespace ini {

// The value of `key` in `section`, or none when the section or key is missing.
std::optional<QString> Lookup(QByteArrayView content, QStringView section, QStringView key);

// `content` with `key` in `section` set to `value`: the key's line is
// replaced where it stands, or the key is added at the end of its section,
// or the section at the end of the text. Every other line stays byte for
// byte; new lines end as the text's lines already do (LF for a text without
// CR LF). `value` must hold no line break.
QByteArray WithValue(QByteArrayView content, QStringView section, QStringView key,
                     QStringView value);

} // namespace ini

// An INI file on disk. Creating one touches no file; every read and every
// write goes to the file at the moment it is made. Reads never fail: a
// missing or unreadable file, section or key gives the default. Writes are
// atomic and durable: the new content is written to a temporary file beside
// the old one, flushed to disk and renamed over it, under a lock shared by
// every process that writes the file. A write that cannot be done raises
// EIniFileException and leaves the file as it was.
class TIniFile {
public:
    explicit TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString &FileName() const { return fileName_; }

    QString ReadString(QStringView section, QStringView key, const QString &defaultValue) const;
    // ReadString, then the integer rule; the default when the rule fails.
    std::int32_t ReadInteger(QStringView section, QStringView key, std::int32_t defaultValue) const;
    // ReadInteger with the default as 1 or 0; true when the result is non-zero.
    bool ReadBool(QStringView section, QStringView key, bool defaultValue) const;

    void WriteString(QStringView section, QStringView key, QStringView value);
    // WriteString of the decimal form.
    void WriteInteger(QStringView section, QStringView key, std::int32_t value);
    // WriteString of "1" or "0".
    void WriteBool(QStringView section, QStringView key, bool value);

private:
    [[noreturn]] void ThrowCannotWrite() const;

    QString fileName_;
};

} // namespace platform
