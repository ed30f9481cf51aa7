#pragma once

#include "engine/PasswordDestination.h"

#include <QStringList>

// A destination over a plain string list: a run's passwords as text, for
// comparing runs (and, in the benchmarks, for a run into a plain list).
class TStringListDestination final : public TPasswordDestination {
public:
    explicit TStringListDestination(QStringList &list) : list_(list) {}
    qsizetype Count() const override { return list_.size(); }
    void Append(QStringView password) override { list_.append(password.toString()); }

private:
    QStringList &list_;
};
