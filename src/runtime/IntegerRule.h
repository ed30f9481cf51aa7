#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace runtime {

// The program's rule for reading an integer from text. The whole text must
// form one number: leading spaces, then one optional sign ("+" or "-"), then
// either a hexadecimal number introduced by "$", "x", "X", "0x" or "0X" whose
// value fits in 32 bits and is taken as a two's-complement pattern (negated
// after a "-"), or a decimal number within the signed 32-bit range. Leading
// zeros are allowed. Anything else gives no value.
std::optional<std::int32_t> ParseInteger(QStringView text);

} // namespace runtime
