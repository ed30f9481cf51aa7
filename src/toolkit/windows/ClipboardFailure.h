#pragma once
// Tests make the clipboard refuse a format, to see what a copy that fails
// part-way leaves behind: `fail(format)` true refuses it, and is asked for
// every format in the order the copy places them.

namespace toolkit::windows {

using TClipboardFailure = bool (*)(unsigned format);
void SetClipboardFailureForTesting(TClipboardFailure fail);

} // namespace toolkit::windows
