#pragma once

#include "runtime/Random.h"

#include <QList>

#include <optional>
#include <stdexcept>

// A random source that yields a scripted list of values in turn and records
// the bound of every draw. After the list it yields `tail` (0 for a bound of
// 0) when one is given, and otherwise fails the run.
class TScriptedRandom final : public runtime::TRandomSource {
public:
    explicit TScriptedRandom(QList<std::uint32_t> values,
                             std::optional<std::uint32_t> tail = std::nullopt)
        : values_(std::move(values)), tail_(tail) {}

    std::uint32_t RandomBelow(std::uint32_t n) override {
        bounds.append(n);
        std::uint32_t value;
        if (next_ < values_.size())
            value = values_[next_++];
        else if (tail_)
            value = *tail_;
        else
            throw std::logic_error("scripted random source exhausted");
        if (n == 0)
            return 0;
        if (value >= n)
            throw std::logic_error("scripted value outside the requested bound");
        return value;
    }

    bool AllUsed() const { return next_ == values_.size(); }

    QList<std::uint32_t> bounds; // the bound of each draw, in order

private:
    QList<std::uint32_t> values_;
    qsizetype next_ = 0;
    std::optional<std::uint32_t> tail_;
};
