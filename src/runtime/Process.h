#pragma once

namespace runtime {

// Keeps the process's memory, and so the passwords it holds, out of core
// dumps and away from other processes of the same user: no core file is
// written when the program crashes (RLIMIT_CORE 0), and the process is not
// dumpable (no core, no ptrace attach, /proc/PID/mem closed). Gives whether
// both took effect.
bool ProtectProcessMemory();

// Makes a closed pipe and a file size limit errors of the write that meets
// them, not signals that end the program before it can clean up or put a
// file back as it was.
void IgnoreWriteSignals();

} // namespace runtime
