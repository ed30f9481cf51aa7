#pragma once
// What a file write does with its pieces, the same on every system: they go
// to the replacement as they come, or are gathered for a write in place,
// and the first failure ends the write. Each system's writer holds one of
// these with its replacement type.

#include "runtime/Wipe.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cerrno>
#include <cstddef>

namespace runtime {

// Whether a test has every folder refuse a temporary file.
bool TemporaryFilesRefused();

// How a replacement's start went: NotPossible where the folder admits no
// new file, or where what the target carries cannot be given to one.
enum class TBegin { Begun, Failed, NotPossible };

// What each system tells of the target, for the choice between replacing
// it and writing it where it stands.
struct TTargetFacts {
    bool exists = false;
    // Whether it may be written in place: a private file (a list) only where
    // nobody else can have it open; any other file unless its other names
    // may have been made by another user to have it written.
    bool mayWriteInPlace = false;
    // Whether only a write in place keeps what it is: other names (hard
    // links), or what a replacement would lose (Windows: named streams).
    bool keptOnlyInPlace = false;
};

template <class TReplacement> struct TWriteState {
    enum class TMode { Failed, Replace, InPlace } mode = TMode::Failed;
    TReplacement replacement;
    QByteArray content; // written in place: all of it first
    bool damaged = false;
    int error = 0; // what the system said of the first failure

    TWriteState() = default;
    ~TWriteState() { Wipe(content.data(), std::size_t(content.capacity())); }
    TWriteState(const TWriteState &) = delete;
    TWriteState &operator=(const TWriteState &) = delete;

    void Fail() {
        if (error == 0)
            error = errno != 0 ? errno : EIO;
        mode = TMode::Failed;
    }

    // False once anything failed.
    bool Write(QByteArrayView piece) {
        switch (mode) {
        case TMode::Replace:
            if (!replacement.Write(piece))
                Fail();
            break;
        case TMode::InPlace:
            AppendWithoutCopies(content, piece);
            break;
        case TMode::Failed:
            break;
        }
        return mode != TMode::Failed;
    }

    // Chooses how the file is written, the same on every system: in place
    // where only that keeps what the file is, otherwise replaced through
    // `begin()` (the replacement's start), and in place after all where
    // the folder refuses the replacement. A file that may not be written
    // in place and cannot be replaced is refused (EACCES).
    template <class Begin> void Choose(const TTargetFacts &target, Begin &&begin) {
        if (target.exists && target.keptOnlyInPlace && target.mayWriteInPlace) {
            mode = TMode::InPlace;
            return;
        }
        switch (begin()) {
        case TBegin::Begun:
            mode = TMode::Replace;
            break;
        case TBegin::Failed:
            Fail();
            break;
        case TBegin::NotPossible:
            if (target.exists && target.mayWriteInPlace) {
                mode = TMode::InPlace;
            } else {
                if (target.exists)
                    errno = EACCES; // a file others may have open, where no new one can go
                Fail();
            }
            break;
        }
    }

    // Writes `last` and puts the file in place, once: `finish()` ends a
    // replacement; `writeInPlace(content)` writes the whole content where
    // the file stands and tells Written, Failed or Damaged.
    template <class Finish, class WriteInPlace>
    bool Commit(QByteArrayView last, Finish &&finish, WriteInPlace &&writeInPlace) {
        bool done = false;
        switch (mode) {
        case TMode::Replace:
            done = replacement.Write(last) && finish();
            break;
        case TMode::InPlace: {
            // A content given whole is written from where it lies.
            if (!content.isEmpty())
                AppendWithoutCopies(content, last);
            const auto result = writeInPlace(content.isEmpty() ? last : QByteArrayView(content));
            using TResult = decltype(result);
            done = result == TResult::Written;
            damaged = result == TResult::Damaged;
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

} // namespace runtime
