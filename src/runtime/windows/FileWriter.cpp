/*
 * Writes a file either through a replacement or, where the folder admits no new file, over the
 * existing one. The constructor resolves the place and settles the mode, or records a failure;
 * Write then passes pieces to the shared state, and Commit gives that state the two ways to
 * finish. Errors travel through errno, which is why it is cleared before each of these stages
 * begins its work.
 */
#include "runtime/FileWriter.h"

#include "runtime/WriteState.h"
#include "runtime/windows/FileIo.h"
#include "runtime/windows/FilePlace.h"
#include "runtime/windows/Path.h"
#include "runtime/windows/PrivateAccess.h"
#include "runtime/windows/Replacement.h"

#include <cerrno>

namespace runtime {

namespace {

using windows::TBegin;
using windows::THandle;

// Failed means the write was given up or the old bytes were put back; Damaged means putting them
// back failed too, so the file may hold a mixture.
enum class TInPlace { Written, Failed, Damaged };

// Writes `content` over the file where it stands (a folder that admits no
// new file): the old bytes are read first and put back when anything
// fails. The program's own readers wait for the store's lock.
TInPlace WriteInPlace(const windows::TTarget &target, QByteArrayView content) {
    windows::Step("open");
    THandle file(::CreateFileW(target.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !::GetFileSizeEx(file.get(), &size)) {
        windows::SetErrnoFromLastError();
        return TInPlace::Failed;
    }
    // This copy in memory is the only source for putting the file back, so it must be complete
    // before the first change.
    std::optional<QByteArray> old = windows::ReadAll(file.get(), size.QuadPart);
    if (!old) {
        windows::SetErrnoFromLastError();
        return TInPlace::Failed;
    }
    auto setEnd = [&file](qint64 end) {
        LARGE_INTEGER at{};
        at.QuadPart = end;
        // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first.
        return ::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) &&
               ::SetEndOfFile(file.get());
    };
    // Room first, so that a full disk fails before a byte is changed.
    windows::Step("room");
    // Growing from 100 to 150 bytes sets the length to 150 here; shrinking from 100 to 60 does
    // nothing until the cut after the write.
    if (content.size() > old->size() && !setEnd(content.size())) {
        // Taken before the length is set back, since that call can change the last error.
        windows::SetErrnoFromLastError();
        setEnd(old->size());
        return TInPlace::Failed;
    }
    windows::Step("write");
    bool done = windows::WriteAll(file.get(), content, 0);
    windows::Step("sync");
    done = done && windows::FlushFile(file.get());
    windows::Step("cut");
    // The new bytes are flushed before the old tail is cut off, and the second flush covers the
    // new length.
    done = done && setEnd(content.size()) && windows::FlushFile(file.get());
    if (done)
        return TInPlace::Written;
    // Commit cleared errno, so a value other than 0 was set since then; otherwise the system's
    // last error is translated. Both must be read before the restoring calls below can overwrite
    // them.
    const int error = errno != 0 ? errno : windows::ErrnoOf(::GetLastError());
    const bool restored = windows::WriteAll(file.get(), *old, 0) && setEnd(old->size()) &&
                          ::FlushFileBuffers(file.get());
    errno = error;
    return restored ? TInPlace::Failed : TInPlace::Damaged;
}

} // namespace

struct TFileWriter::TState : TWriteState<windows::TReplacement> {
    // Stays empty when the place does not resolve; the constructor then fails before it picks a
    // mode.
    std::optional<windows::TTarget> target;
    TWriteRules rules;
};

TFileWriter::TFileWriter(const TFilePlace &place, const TWriteRules &rules)
    : d_(std::make_unique<TState>()) {
    using TMode = TState::TMode;
    d_->rules = rules;
    errno = 0;
    d_->target = windows::Resolve(place);
    if (!d_->target) {
        d_->Fail();
        return;
    }
    const windows::TTarget &target = *d_->target;
    // Refused up front, before any temporary file is made.
    if (target.exists && (target.attributes & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        d_->Fail();
        return;
    }
    if (!target.throughLink)
        windows::RemoveStaleTemporaries(target, place.name);
    switch (d_->replacement.Begin(target, place.name, rules)) {
    case TBegin::Begun:
        d_->mode = TMode::Replace;
        break;
    case TBegin::Failed:
        d_->Fail();
        break;
    case TBegin::NotPossible: {
        // A folder that admits no new file: an existing file the user may
        // write is written where it stands; a private one only where
        // nobody else may open it.
        bool mayWriteInPlace = target.exists;
        if (mayWriteInPlace && rules.privateFile) {
            THandle file(::CreateFileW(target.path.c_str(), READ_CONTROL,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            mayWriteInPlace = file.Valid() && windows::OpenToTheUserAlone(file.get());
        }
        if (mayWriteInPlace) {
            // Nothing is changed yet: the old file is first touched when Commit runs WriteInPlace.
            d_->mode = TMode::InPlace;
        } else {
            errno = EACCES;
            d_->Fail();
        }
        break;
    }
    }
}

TFileWriter::~TFileWriter() = default;

bool TFileWriter::Write(QByteArrayView piece) {
    return d_->Write(piece);
}

bool TFileWriter::Commit(QByteArrayView last) {
    // WriteInPlace takes a nonzero errno as the cause of its failure, so an older value must not
    // linger.
    errno = 0;
    return d_->Commit(
        last, [this] { return d_->replacement.Finish(*d_->target); },
        [this](QByteArrayView content) { return WriteInPlace(*d_->target, content); });
}

bool TFileWriter::Damaged() const {
    return d_->damaged;
}

int TFileWriter::Error() const {
    return d_->error;
}

} // namespace runtime
