#pragma once
// The INI file: the keys of its sections, read from and written into the
// file's own text (IniText.h), every write of it whole.
//
// Calling sequence: construct a TIniFile with the file's path (or with a
// TFilePath, the name the user is shown and TIniFileRules), which touches
// no file; ReadSection() reads keys of a section in one read, ReadString(),
// ReadInteger() and ReadBool() one key each; WriteStrings() writes keys of a
// section in one replacement of the file, WriteString(), WriteInteger() and
// WriteBool() one key each. Every call goes to the file as it is then.
//
// Reading: the file is opened once and read whole under one read lock (see
// ReadBetweenWrites), so that every value comes from the same write. Reads
// never fail: a missing or unreadable file, section or key gives the
// default, and so does anything but a regular file (a pipe, a device),
// without waiting on it.
//
// Writing: under the file lock that every copy of the program takes (see
// TFileLock; a write waits for another one that holds it), the file is
// read, its keys changed, its other lines kept as they are, and the whole
// written through TFileWriter: replaced atomically and durably where its
// folder allows a temporary file, otherwise a writable file written
// directly. Where the rules say so, the folders on the way are made first
// and the file is the user's alone.
//
// Error handling: a write that cannot be done, or whose lock cannot be had
// within the wait, raises EIniFileException with the file's name and leaves
// the file as it was. Where the one replacement fails, the keys are written
// one by one, and the first that cannot be written raises with the keys
// before it written and the rest as they were. The failure is permanent
// where trying again cannot help (the user may neither write the file nor
// make one in its folder: a read-only install, a read-only file system),
// otherwise transient: its cause may pass (a lock held, a full disk,
// something other than a file at its path).

#include "runtime/Exception.h"
#include "runtime/FilePath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace runtime {

// A write to the INI file that could not be done. Permanent() is true where
// trying again cannot help, false where the cause may pass.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(const QString &message, bool permanent = false)
        : Exception(message), permanent_(permanent) {}

    bool Permanent() const { return permanent_; }

private:
    bool permanent_;
};

// Some keys of one section as an INI file held them at one moment: what
// TIniFile::ReadSection read. A key that was missing gives the default.
class TIniSection {
public:
    QString ReadString(QStringView key, const QString &defaultValue) const;
    // ReadString, then the integer rule; the default when the rule fails.
    std::int32_t ReadInteger(QStringView key, std::int32_t defaultValue) const;
    // ReadInteger with the default as 1 or 0; true when the result is non-zero.
    bool ReadBool(QStringView key, bool defaultValue) const;

private:
    friend class TIniFile;
    QStringList keys_;
    QList<std::optional<QString>> values_;
};

// How an INI file is made where there is none yet: in the user's own
// folder, that folder is made with it and the file is the user's alone (as
// a private file of TWriteRules: mode 0600 on Unix, a DACL for the user
// alone on Windows), as the system's rules for a user's settings want;
// elsewhere the folder must be there and the file gets the usual mode.
struct TIniFileRules {
    bool makeFolder = false;
    bool usersAlone = false;

    static TIniFileRules UsersOwn() { return {true, true}; }
};

// An INI file on disk, read and written as the overview above says.
class TIniFile {
public:
    explicit TIniFile(QString fileName);
    // A file given by its directory (held open, or by its path) and its name,
    // shown to the user as `displayName`, made as `rules` say.
    TIniFile(TFilePath file, QString displayName, TIniFileRules rules = {});

    const QString &FileName() const { return fileName_; }
    const TFilePath &FilePath() const { return filePath_; }

    // The keys of `section` in one read: the file opened once and read whole
    // under one read lock (see ReadBetweenWrites), so that every value comes
    // from the same write. None when there is no regular file there that
    // can be read.
    std::optional<TIniSection> ReadSection(QStringView section, const QStringList &keys) const;

    // One key, read by itself.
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

    // WriteString for each key in turn, with the file replaced once when all
    // succeed. When that fails, the keys are written one by one, so that the
    // first key that cannot be written raises EIniFileException with the
    // keys before it written and the rest as they were.
    void WriteStrings(QStringView section, const QList<std::pair<QString, QString>> &values);

private:
    [[noreturn]] void ThrowCannotWrite() const;

    TFilePath filePath_;
    QString fileName_;
    TIniFileRules rules_;
};

} // namespace runtime
