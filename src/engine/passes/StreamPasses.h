#pragma once

// The fast reader of a run's passes from the program's own generator: the
// character draws read the keystream through a local pointer instead of a
// call per draw, with the same result as draws through RandomBelow.

#include "engine/CharClasses.h"
#include "engine/PasswordBuffer.h"
#include "engine/passes/BlockPasses.h"
#include "runtime/Random.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace passes {

// Where the processor can, the passes of each block are worked out ahead,
// and the characters of the passes up to the next marker are copied at
// once; elsewhere two passes are looked up at a time while both append. The
// way is chosen once, when the reader is made. Each block is overwritten by
// the next, and what the run read of the last one is wiped when the reader
// ends, however the run ends.
class TStreamPasses {
public:
    // Characters past a password that Fill may write.
    static constexpr std::size_t kSlack = TBlockPasses::kValuesRead;
    using TPassword = TSlackSpan<char, kSlack>;

    TStreamPasses(runtime::TChaChaRandom &random, const TChosenClasses &chosen,
                  const TExcludedTable &excluded);
    ~TStreamPasses();
    TStreamPasses(const TStreamPasses &) = delete;
    TStreamPasses &operator=(const TStreamPasses &) = delete;

    // Makes the characters of a password, as many as it has room for.
    void Fill(TPassword password) { (this->*fill_)(password); }

private:
    // The two ways: with the passes worked out ahead, or two at a time.
    void FillAhead(TPassword password);
    void FillInPairs(TPassword password);

    // The passes ahead of the block in the generator's buffer, worked out
    // when the reader first needs them for that block.
    const TBlockPasses &Ahead() {
        if (aheadOf_ != random_.Blocks()) {
            ahead_->Prepare(random_.Begin());
            aheadOf_ = random_.Blocks();
        }
        return *ahead_;
    }

    std::optional<TBlockPasses> ahead_;
    // The block that ahead_ holds the passes of.
    std::optional<std::uint64_t> aheadOf_;
    const TPassTable table_;
    runtime::TChaChaRandom &random_;
    const TChosenClasses chosen_;
    void (TStreamPasses::*const fill_)(TPassword);
};

} // namespace passes
