#pragma once

#include "runtime/UniqueHandle.h"

#include <unistd.h>

namespace runtime::posix {

struct TFdTraits {
    using TNative = int;
    static int Invalid() { return -1; }
    static bool Valid(int fd) { return fd >= 0; }
    static void Close(int fd) { ::close(fd); }
};

// A descriptor that this object owns.
using TFd = TUniqueHandle<TFdTraits>;

} // namespace runtime::posix
