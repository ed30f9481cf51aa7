#include "runtime/IniFile.h"

#include "runtime/FileLock.h"
#include "runtime/FileWriter.h"
#include "runtime/IniText.h"
#include "runtime/IntegerRule.h"
#include "runtime/UserFolders.h"

namespace runtime {

namespace {

// How long a write waits for another copy's write into the same file, and a
// read for a write to end.
constexpr int kLockWaitMs = 2000;

bool HasLineBreak(QStringView value) {
    return value.contains(u'\n') || value.contains(u'\r');
}

// Where a file whose folders are still to be made would first be made: the
// uppermost missing folder, in the nearest folder that is there; the file
// itself where its folder is there.
TFilePath FirstToMake(TFilePath file) {
    for (;;) {
        const TFilePath folder = TFilePath::FromNativePath(file.directoryPath);
        if (folder.name.isEmpty() || folder.directoryPath == file.directoryPath ||
            SomethingAt(folder))
            return file;
        file = folder;
    }
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : filePath_(TFilePath::FromPath(fileName)), fileName_(std::move(fileName)) {}

TIniFile::TIniFile(TFilePath file, QString displayName, TIniFileRules rules)
    : filePath_(std::move(file)), fileName_(std::move(displayName)), rules_(rules) {}

QString TIniSection::ReadString(QStringView key, const QString &defaultValue) const {
    for (qsizetype k = 0; k < keys_.size(); ++k)
        if (keys_[k] == key)
            return values_[k].value_or(defaultValue);
    return defaultValue;
}

std::int32_t TIniSection::ReadInteger(QStringView key, std::int32_t defaultValue) const {
    return ParseInteger(ReadString(key, QString())).value_or(defaultValue);
}

bool TIniSection::ReadBool(QStringView key, bool defaultValue) const {
    return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

std::optional<TIniSection> TIniFile::ReadSection(QStringView section,
                                                 const QStringList &keys) const {
    const std::optional<QByteArray> content = ReadBetweenWrites(filePath_, kLockWaitMs);
    if (!content)
        return std::nullopt;
    TIniSection read;
    read.keys_ = keys;
    read.values_ = ini::Lookup(*content, section, QList<QStringView>(keys.begin(), keys.end()));
    return read;
}

QString TIniFile::ReadString(QStringView section, QStringView key,
                             const QString &defaultValue) const {
    const QString name = key.toString();
    return ReadSection(section, {name}).value_or(TIniSection()).ReadString(name, defaultValue);
}

std::int32_t TIniFile::ReadInteger(QStringView section, QStringView key,
                                   std::int32_t defaultValue) const {
    const QString name = key.toString();
    return ReadSection(section, {name}).value_or(TIniSection()).ReadInteger(name, defaultValue);
}

bool TIniFile::ReadBool(QStringView section, QStringView key, bool defaultValue) const {
    const QString name = key.toString();
    return ReadSection(section, {name}).value_or(TIniSection()).ReadBool(name, defaultValue);
}

void TIniFile::ThrowCannotWrite() const {
    // Permanent where the file, or the first of the folders still to be made
    // for it, may not be made or written.
    const bool permanent = WritingRefused(
        rules_.makeFolder && !filePath_.directory ? FirstToMake(filePath_) : filePath_);
    throw EIniFileException(QStringLiteral("%1 に書き込めません").arg(fileName_), permanent);
}

void TIniFile::WriteString(QStringView section, QStringView key, QStringView value) {
    WriteStrings(section, {{key.toString(), value.toString()}});
}

void TIniFile::WriteStrings(QStringView section, const QList<std::pair<QString, QString>> &values) {
    // Two copies of the program writing at once must not lose each other's
    // keys between reading the file and replacing it, nor a reader see a
    // file written directly half-way; nothing is written without the lock.
    // The lock is taken in the file's folder, so a folder still to be made
    // is made first.
    if (rules_.makeFolder && !filePath_.directory)
        MakeFolders(filePath_.directoryPath);
    const TFileLock lock(filePath_, kLockWaitMs);
    if (!lock.Locked())
        ThrowCannotWrite();

    // What the file holds now (read past the lock, which this write holds):
    // nothing when it is missing; a write to anything but a regular file
    // fails.
    QByteArray content;
    if (const std::optional<QByteArray> current = ReadRegularFile(filePath_))
        content = *current;

    // All keys in one replacement...
    QByteArray updated = content;
    bool whole = true;
    for (const auto &[key, value] : values) {
        // A line break would end the value early and turn the rest into
        // lines of their own.
        const std::optional<QByteArray> next =
            HasLineBreak(value) ? std::nullopt : ini::WithValue(updated, section, key, value);
        if (!next) {
            whole = false;
            break;
        }
        updated = *next;
    }
    TWriteRules rules;
    rules.filler = ini::LineBreakOf(content);
    if (rules_.usersAlone) {
        rules.newFileMode = 0600;
        rules.privateFile = true;
    }
    if (whole && WriteFileContent(filePath_, updated, rules))
        return;

    // ...and where that fails, key by key, so that the keys before the one
    // that fails are written and the rest stay as they were.
    for (const auto &[key, value] : values) {
        const std::optional<QByteArray> next =
            HasLineBreak(value) ? std::nullopt : ini::WithValue(content, section, key, value);
        if (!next || !WriteFileContent(filePath_, *next, rules))
            ThrowCannotWrite();
        content = *next;
    }
}

void TIniFile::WriteInteger(QStringView section, QStringView key, std::int32_t value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(QStringView section, QStringView key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
}

} // namespace runtime
