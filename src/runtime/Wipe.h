#pragma once

#include <cstddef>

namespace runtime {

// Overwrites memory with zeros in a way the compiler may not leave out.
void Wipe(void *bytes, std::size_t size);

// Wipes a string's whole buffer (std::string, std::u16string, QByteArray)
// when the scope ends, however it ends.
template <class String> class TWipeOnExit {
public:
    explicit TWipeOnExit(String &text) : text_(text) {}
    ~TWipeOnExit() { Wipe(text_.data(), std::size_t(text_.capacity()) * sizeof(text_.data()[0])); }
    TWipeOnExit(const TWipeOnExit &) = delete;
    TWipeOnExit &operator=(const TWipeOnExit &) = delete;

private:
    String &text_;
};

} // namespace runtime
