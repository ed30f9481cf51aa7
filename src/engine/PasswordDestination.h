#pragma once

#include <QString>
#include <QStringView>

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
    // The same for one in UTF-8 (a passphrase, whose words may be any
    // text); by default through Append.
    virtual void AppendUtf8(std::string_view password) {
        Append(QString::fromUtf8(password.data(), qsizetype(password.size())));
    }
    // A hint before a run: about this many entries of about this many
    // characters in all will follow, so room can be made once. It may be
    // ignored, and it never fails.
    virtual void Expect(qsizetype entries, qsizetype characters) {
        (void)entries;
        (void)characters;
    }
};
