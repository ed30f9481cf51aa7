#pragma once
// Something of the system's that this object owns (a descriptor, a handle):
// closed when the owner goes out of scope, moved but never copied, so that
// nothing is closed twice or left open. Each system says in a few traits
// what it owns (posix/Descriptor.h, windows/Handle.h).

#include <concepts>

namespace runtime {

// What an owner needs to know of the system's kind of handle: its type,
// the value that stands for none, whether a value is one, and how it is
// closed.
template <class T>
concept CHandleTraits = requires(typename T::TNative handle) {
    { T::Invalid() } -> std::same_as<typename T::TNative>;
    { T::Valid(handle) } -> std::same_as<bool>;
    T::Close(handle);
};

template <CHandleTraits TTraits> class TUniqueHandle {
public:
    using TNative = typename TTraits::TNative;

    explicit TUniqueHandle(TNative handle = TTraits::Invalid()) : handle_(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(const TUniqueHandle &) = delete;
    TUniqueHandle &operator=(const TUniqueHandle &) = delete;
    TUniqueHandle(TUniqueHandle &&other) noexcept : handle_(other.Release()) {}
    TUniqueHandle &operator=(TUniqueHandle &&other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.Release();
        }
        return *this;
    }

    TNative get() const { return handle_; }
    bool Valid() const { return TTraits::Valid(handle_); }
    // Gives the handle up without closing it.
    TNative Release() {
        const TNative handle = handle_;
        handle_ = TTraits::Invalid();
        return handle;
    }
    // Closes the handle held, if any, and holds `handle` instead.
    void Reset(TNative handle = TTraits::Invalid()) {
        if (Valid())
            TTraits::Close(handle_);
        handle_ = handle;
    }

private:
    TNative handle_;
};

} // namespace runtime
