#pragma once

namespace runtime {

// Keeps the process's memory, and so the passwords it holds, out of core
// dumps and away from other processes of the same user: no core file is
// written when the program crashes (RLIMIT_CORE 0), and the process is not
// dumpable (no core, no ptrace attach, /proc/PID/mem closed). Gives whether
// both took effect.
bool ProtectProcessMemory();

} // namespace runtime
