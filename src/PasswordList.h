#pragma once

#include "generator.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The program's list of generated passwords. Entries lie one after another as
// UTF-8 in a single buffer, with the end of each entry in a second one, so a
// list of tens of thousands of passwords costs a few allocations and about a
// byte per character.
class TPasswordList final : public TPasswordDestination {
public:
    qsizetype Count() const override { return ends_.size(); }
    void Append(QStringView password) override;

    QString At(qsizetype index) const;
    // The entry's bytes; generated passwords are ASCII, one byte a character.
    QByteArrayView Utf8At(qsizetype index) const;

    // Removes every entry; the buffers keep their room for the next list.
    void Clear();

private:
    QByteArray text_;
    QList<qsizetype> ends_;
};
