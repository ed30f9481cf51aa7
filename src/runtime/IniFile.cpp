#include "runtime/IniFile.h"

#include "runtime/FileWriter.h"
#include "runtime/IniText.h"
#include "runtime/IntegerRule.h"
#include "runtime/StoreLock.h"
#include "runtime/UserFolders.h"

namespace runtime {

namespace {

// How long a store waits for another copy's store into the same file, and a
// read for a store to end.
constexpr int kLockWaitMs = 2000;

bool HasLineBreak(QStringView value) {
    return value.contains(u'\n') || value.contains(u'\r');
}

// Where a file whose folders are still to be made would first be made: the
// uppermost missing folder, in the nearest folder that is there; the file
// itself where its folder is there.
TFilePlace FirstToMake(TFilePlace place) {
    for (;;) {
        const TFilePlace folder = TFilePlace::FromNativePath(place.folderPath);
        if (folder.name.isEmpty() || folder.folderPath == place.folderPath || SomethingAt(folder))
            return place;
        place = folder;
    }
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : place_(TFilePlace::FromPath(fileName)), fileName_(std::move(fileName)) {}

TIniFile::TIniFile(TFilePlace place, QString displayName, TIniFileRules rules)
    : place_(std::move(place)), fileName_(std::move(displayName)), rules_(rules) {}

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
    const std::optional<QByteArray> content = ReadBetweenStores(place_, kLockWaitMs);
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
    // Lasting where the file, or the first of the folders still to be made
    // for it, may not be made or written.
    const bool lasting =
        WritingRefused(rules_.makeFolder && !place_.folder ? FirstToMake(place_) : place_);
    throw EIniFileException(QStringLiteral("%1 に書き込めません").arg(fileName_), lasting);
}

void TIniFile::WriteString(QStringView section, QStringView key, QStringView value) {
    WriteStrings(section, {{key.toString(), value.toString()}});
}

void TIniFile::WriteStrings(QStringView section, const QList<std::pair<QString, QString>> &values) {
    // Two copies of the program storing at once must not lose each other's
    // keys between reading the file and replacing it, nor a reader see a
    // file written in place half-way; nothing is written without the lock.
    // The lock is taken in the file's folder, so a folder still to be made
    // is made first.
    if (rules_.makeFolder && !place_.folder)
        MakeFolders(place_.folderPath);
    const TStoreLock lock(place_, kLockWaitMs);
    if (!lock.Locked())
        ThrowCannotWrite();

    // What the file holds now (read past the lock, which this store holds):
    // nothing when it is missing; a write to anything but a regular file
    // fails.
    QByteArray content;
    if (const std::optional<QByteArray> current = ReadRegularFile(place_))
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
    if (whole && WriteFileContent(place_, updated, rules))
        return;

    // ...and where that fails, key by key, so that the keys before the one
    // that fails are written and the rest stay as they were.
    for (const auto &[key, value] : values) {
        const std::optional<QByteArray> next =
            HasLineBreak(value) ? std::nullopt : ini::WithValue(content, section, key, value);
        if (!next || !WriteFileContent(place_, *next, rules))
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
