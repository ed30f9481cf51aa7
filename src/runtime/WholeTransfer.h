#pragma once
// The loop of a read or write that the system may do a part at a time: the
// same on every system, with each system's own call as its step.

#include <QtGlobal>

namespace runtime {

// Moves `size` bytes, from the first on: `step(done)` moves some of those
// from `done` on and says how many, or 0 or less where it can go no
// further. False where a step went no further before all were moved.
template <class Step> bool TransferWhole(qsizetype size, Step &&step) {
    for (qsizetype done = 0; done < size;) {
        const qsizetype moved = step(done);
        if (moved <= 0)
            return false;
        done += moved;
    }
    return true;
}

} // namespace runtime
