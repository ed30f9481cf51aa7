#pragma once

namespace runtime {

// Keeps the process's memory, and so the passwords it holds, out of core
// dumps and away from other processes of the same user: no core file is
// written when the program crashes (RLIMIT_CORE 0), and the process is not
// dumpable (no core, no ptrace attach, /proc/PID/mem closed). On Windows,
// no crash dialog or report, and a DACL on the process and on the thread
// that calls this that lets the user's other programs wait for it, ask its
// name and end it, and nothing more, not even rewrite that DACL (threads
// made later keep the system's default DACL). Gives whether it all took
// effect.
bool ProtectProcessMemory();

// Makes a closed pipe and a file size limit errors of the write that meets
// them, not signals that end the program before it can clean up or put a
// file back as it was.
void IgnoreWriteSignals();

} // namespace runtime
