#pragma once

#include "CharClasses.h"
#include "runtime/Exception.h"
#include "runtime/Random.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <string_view>

// Where a run puts its passwords. The run appends each password the moment it
// is complete (the destination copies it) and otherwise only asks how many
// entries there are.
class TPasswordDestination {
public:
    virtual ~TPasswordDestination() = default;
    virtual qsizetype Count() const = 0;
    virtual void Append(QStringView password) = 0;
    // The same for a password that is all ASCII, one byte a character, as
    // every generated password is; by default through Append.
    virtual void AppendAscii(std::string_view password) {
        Append(QString::fromLatin1(password.data(), qsizetype(password.size())));
    }
    // A hint before a run: about this many entries of about this many
    // characters in all will follow, so room can be made once. It may be
    // ignored, and it never fails.
    virtual void Expect(qsizetype entries, qsizetype characters) {
        (void)entries;
        (void)characters;
    }
};

// A destination over a plain string list.
class TStringListDestination final : public TPasswordDestination {
public:
    explicit TStringListDestination(QStringList &list) : list_(list) {}
    qsizetype Count() const override { return list_.size(); }
    void Append(QStringView password) override { list_.append(password.toString()); }

private:
    QStringList &list_;
};

// Raised by a run that would need a character when every character of every
// chosen class is excluded (or no class is chosen), so it could never finish.
class ENoUsableChars : public runtime::Exception {
public:
    ENoUsableChars();
};

// Whether some chosen class keeps at least one character that the exclusion
// text does not name.
bool HasUsableChars(const TPassSettings &settings);

// No password of a run with these settings is longer than this.
std::int32_t LongestPassword(const TPassSettings &settings);

// Appends passwords to `destination` until it holds settings.Output entries,
// drawing from `source` (by default the process-wide generator).
// LengthKind must be 0 or 1.
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination,
                     runtime::TRandomSource &source);
void CreatePasswords(const TPassSettings &settings, TPasswordDestination &destination);
