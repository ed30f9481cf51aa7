#pragma once
// What each system does for a file writer (TFileWriter, which decides how a
// file is written the same way on every system): it finds the target, tells
// what chooses between replacing it and writing it where it stands, and
// does either. Each system's folder gives OpenWriteTarget with its target,
// its replacement (runtime/Replacement.h) and its direct write.

#include "runtime/FilePath.h"
#include "runtime/FileWriter.h"
#include "runtime/Replacement.h"

#include <QByteArrayView>

#include <memory>
#include <utility>

namespace runtime {

// What each system tells of the target, for the choice between replacing
// it and writing it where it stands.
struct TTargetFacts {
    bool exists = false;
    // Whether it may be written directly: a private file (a list) only where
    // nobody else can have it open; any other file unless its other names
    // may have been made by another user to have it written.
    bool mayWriteDirectly = false;
    // Whether only a direct write keeps what it is: other names (hard
    // links), or what a replacement would lose (Windows: named streams).
    bool keptOnlyByDirectWrite = false;
};

// How a direct write ended.
enum class TDirectWrite {
    Written,
    Failed,  // the file is exactly as it was
    Damaged, // the write failed part-way and the old bytes could not go back
};

// A file writer's target: each call false (errno set) where it fails.
class TWriteTarget {
public:
    TWriteTarget() = default;
    virtual ~TWriteTarget() = default;
    TWriteTarget(const TWriteTarget &) = delete;
    TWriteTarget &operator=(const TWriteTarget &) = delete;

    virtual TTargetFacts Facts() const = 0;
    // The steps of its replacement.
    virtual TBegin BeginReplacement() = 0;
    virtual bool WriteReplacement(QByteArrayView piece) = 0;
    virtual bool CommitReplacement() = 0;
    virtual void CancelReplacement() = 0;
    // Writes the whole content where the file stands.
    virtual TDirectWrite WriteDirectly(QByteArrayView content) = 0;
};

// The target of a write of `file` under `rules`, found and looked at;
// none (errno set) where the file may not be written at all (no access, a
// link that may not be followed, something other than a regular file).
// Temporary files that killed writes left beside it are removed.
std::unique_ptr<TWriteTarget> OpenWriteTarget(const TFilePath &file, const TWriteRules &rules);

// A system's write target, of its own kinds: the target TTarget, replaced
// by a TReplacement, or written directly by `writeDirectly`.
template <class TTarget, CReplacement<TTarget> TReplacement,
          TDirectWrite (*writeDirectly)(const TTarget &, QByteArrayView, const TWriteRules &)>
class TSystemWriteTarget final : public TWriteTarget {
public:
    TSystemWriteTarget(TTarget target, const TWriteRules &rules, const TTargetFacts &facts)
        : target_(std::move(target)), rules_(rules), facts_(facts) {}

    TTargetFacts Facts() const override { return facts_; }
    TBegin BeginReplacement() override { return replacement_.Begin(target_, rules_); }
    bool WriteReplacement(QByteArrayView piece) override { return replacement_.Write(piece); }
    bool CommitReplacement() override { return replacement_.Commit(target_); }
    void CancelReplacement() override { replacement_.Cancel(); }
    TDirectWrite WriteDirectly(QByteArrayView content) override {
        return writeDirectly(target_, content, rules_);
    }

private:
    TTarget target_;
    TWriteRules rules_;
    TTargetFacts facts_;
    TReplacement replacement_;
};

} // namespace runtime
