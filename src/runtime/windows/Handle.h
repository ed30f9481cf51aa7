/*
 * Gives a system handle one owner at a time: a move takes it through Release, which empties the
 * source, and Reset closes what was held before.
 */
#pragma once

#include <windows.h>

namespace runtime::windows {

// A handle that this object owns: closed when it goes out of scope, moved
// but never copied.
class THandle {
public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~THandle() { Reset(); }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    THandle(THandle &&other) noexcept : handle_(other.Release()) {}
    THandle &operator=(THandle &&other) noexcept {
        // A move onto itself would otherwise close the handle and leave the object empty.
        if (this != &other) {
            Reset();
            handle_ = other.Release();
        }
        return *this;
    }

    HANDLE get() const { return handle_; }
    // CreateFileW fails with INVALID_HANDLE_VALUE, other system calls with null.
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (Valid())
            ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

} // namespace runtime::windows
