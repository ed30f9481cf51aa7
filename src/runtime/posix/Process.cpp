/*
 * Keeps the process's memory out of core dumps, and makes writes to a closed pipe or past the file
 * size limit fail with an error.
 */
#include "runtime/Process.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

namespace runtime {

bool ProtectProcessMemory() {
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace runtime
