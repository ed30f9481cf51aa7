#pragma once

// The current password of a run: one buffer for every password of the run,
// sized once, with room past the password that a fast reader may write.

#include "runtime/Wipe.h"

#include <cassert>
#include <cstddef>
#include <memory>

template <class Char, std::size_t Slack> class TPasswordBuffer;

// The `size()` characters of a password at `data()`, followed by `Slack`
// more that may be written and mean nothing. Only a TPasswordBuffer makes
// one, so the room past the password is always there.
template <class Char, std::size_t Slack> class TSlackSpan {
public:
    static constexpr std::size_t kSlack = Slack;

    Char *data() const { return data_; }
    std::size_t size() const { return size_; }
    // The end of the password, and the end of what may be written.
    Char *end() const { return data_ + size_; }
    Char *limit() const { return data_ + size_ + Slack; }

private:
    friend class TPasswordBuffer<Char, Slack>;
    TSlackSpan(Char *data, std::size_t size) : data_(data), size_(size) {}

    Char *data_;
    std::size_t size_;
};

// Room for every password of a run, up to the longest the run can make, and
// the slack after it; it never grows, so no outgrown copy of a password is
// left behind, and it is wiped when the run ends, however it ends.
template <class Char, std::size_t Slack> class TPasswordBuffer {
public:
    explicit TPasswordBuffer(std::size_t longest)
        : room_(longest + Slack), data_(std::make_unique<Char[]>(room_)) {}
    ~TPasswordBuffer() { runtime::Wipe(data_.get(), room_ * sizeof(Char)); }
    TPasswordBuffer(const TPasswordBuffer &) = delete;
    TPasswordBuffer &operator=(const TPasswordBuffer &) = delete;

    // The room for a password of `length` characters, no longer than the
    // longest the buffer was made for.
    TSlackSpan<Char, Slack> First(std::size_t length) {
        assert(length <= room_ - Slack);
        return {data_.get(), length};
    }

private:
    std::size_t room_;
    std::unique_ptr<Char[]> data_;
};
