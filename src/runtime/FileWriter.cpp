#include "runtime/FileWriter.h"

#include "runtime/Wipe.h"
#include "runtime/WriteTarget.h"

#include <cerrno>
#include <cstddef>

namespace runtime {

namespace {

bool temporaryFilesRefused = false;

} // namespace

void SetTemporaryFilesRefusedForTesting(bool refused) {
    temporaryFilesRefused = refused;
}

bool TemporaryFilesRefused() {
    return temporaryFilesRefused;
}

// What a file write does with its pieces, the same on every system: they go
// to the replacement as they come, or are gathered for a direct write,
// and the first failure ends the write.
struct TFileWriter::TState {
    enum class TMode { Failed, Replace, Direct } mode = TMode::Failed;
    std::unique_ptr<TWriteTarget> target; // none where it cannot be written
    QByteArray content;                   // written directly: all of it first
    bool damaged = false;
    int error = 0; // what the system said of the first failure

    TState() = default;
    ~TState() { Wipe(content.data(), std::size_t(content.capacity())); }
    TState(const TState &) = delete;
    TState &operator=(const TState &) = delete;

    // Ends the write; a replacement under way is removed at once.
    void Fail() {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        if (mode == TMode::Replace)
            CancelReplacement();
        mode = TMode::Failed;
    }

    // Removes what the replacement made; errno still tells what failed.
    void CancelReplacement() {
        const int cause = errno;
        target->CancelReplacement();
        errno = cause;
    }

    // Chooses how the file is written: directly where only that keeps what
    // the file is, otherwise replaced, and directly after all where the
    // folder refuses the replacement. A file that may not be written
    // directly and cannot be replaced is refused (EACCES).
    void Choose() {
        const TTargetFacts facts = target->Facts();
        if (facts.exists && facts.keptOnlyByDirectWrite && facts.mayWriteDirectly) {
            mode = TMode::Direct;
            return;
        }
        const TBegin begun = target->BeginReplacement();
        if (begun != TBegin::Begun)
            CancelReplacement();
        switch (begun) {
        case TBegin::Begun:
            mode = TMode::Replace;
            break;
        case TBegin::Failed:
            Fail();
            break;
        case TBegin::NotPossible:
            if (facts.exists && facts.mayWriteDirectly) {
                mode = TMode::Direct;
            } else {
                if (facts.exists)
                    errno = EACCES; // a file others may have open, where no new one can go
                Fail();
            }
            break;
        }
    }

    // False once anything failed.
    bool Write(QByteArrayView piece) {
        switch (mode) {
        case TMode::Replace:
            if (!target->WriteReplacement(piece))
                Fail();
            break;
        case TMode::Direct:
            AppendWithoutCopies(content, piece);
            break;
        case TMode::Failed:
            break;
        }
        return mode != TMode::Failed;
    }

    // Writes `last` and commits the file, once.
    bool Commit(QByteArrayView last) {
        bool done = false;
        switch (mode) {
        case TMode::Replace:
            done = target->WriteReplacement(last) && target->CommitReplacement();
            break;
        case TMode::Direct: {
            // A content given whole is written from where it lies.
            if (!content.isEmpty())
                AppendWithoutCopies(content, last);
            const TDirectWrite result =
                target->WriteDirectly(content.isEmpty() ? last : QByteArrayView(content));
            done = result == TDirectWrite::Written;
            damaged = result == TDirectWrite::Damaged;
            break;
        }
        case TMode::Failed:
            break;
        }
        if (!done)
            Fail();
        mode = TMode::Failed; // once
        return done;
    }
};

TFileWriter::TFileWriter(const TFilePath &file, const TWriteRules &rules)
    : d_(std::make_unique<TState>()) {
    errno = 0;
    d_->target = OpenWriteTarget(file, rules);
    if (d_->target)
        d_->Choose();
    else
        d_->Fail();
}

TFileWriter::~TFileWriter() = default;

bool TFileWriter::Write(QByteArrayView piece) {
    return d_->Write(piece);
}

bool TFileWriter::Commit(QByteArrayView last) {
    errno = 0;
    return d_->Commit(last);
}

bool TFileWriter::Damaged() const {
    return d_->damaged;
}

int TFileWriter::Error() const {
    return d_->error;
}

bool WriteFileContent(const TFilePath &file, QByteArrayView content, const TWriteRules &rules) {
    return TFileWriter(file, rules).Commit(content);
}

bool WriteFileContent(const QString &path, QByteArrayView content, const TWriteRules &rules) {
    return WriteFileContent(TFilePath::FromPath(path), content, rules);
}

} // namespace runtime
