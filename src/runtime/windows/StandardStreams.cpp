#include "runtime/StreamOutput.h"
#include "runtime/windows/Console.h"
#include "runtime/windows/Handle.h"
#include "runtime/windows/Path.h"

#include <algorithm>
#include <cerrno>

namespace runtime {

namespace {

TSomeWritten WriteSomeTo(HANDLE handle, QByteArrayView bytes) {
    DWORD n = 0;
    const DWORD chunk = DWORD(std::min<qsizetype>(bytes.size(), 1 << 20));
    if (::WriteFile(handle, bytes.data(), chunk, &n, nullptr))
        return {qsizetype(n)};
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA)
        return {0, TStreamWrite::Closed};
    errno = windows::ErrnoOf(error);
    return {0, TStreamWrite::Failed};
}

// Writes `text` to a console as UTF-16, which it shows whatever its output
// code page; none where `handle` is no console.
std::optional<TStreamWrite> WriteConsoleTextTo(HANDLE handle, const QString &text) {
    if (!windows::IsConsole(handle))
        return std::nullopt;
    qsizetype done = 0;
    while (done < text.size()) {
        const DWORD chunk = DWORD(std::min<qsizetype>(text.size() - done, 8192));
        DWORD n = 0;
        if (!::WriteConsoleW(handle, text.utf16() + done, chunk, &n, nullptr) || n == 0) {
            windows::SetErrnoFromLastError();
            return TStreamWrite::Failed;
        }
        done += n;
    }
    return TStreamWrite::Written;
}

// A standard stream: the handle that the process has for it when written.
class TStandardOutput final : public TStreamOutput {
public:
    explicit TStandardOutput(DWORD which) : which_(which) {}
    TSomeWritten WriteSome(QByteArrayView bytes) override {
        return WriteSomeTo(::GetStdHandle(which_), bytes);
    }
    std::optional<TStreamWrite> WriteConsoleText(const QString &text) override {
        return WriteConsoleTextTo(::GetStdHandle(which_), text);
    }

private:
    DWORD which_;
};

// A device opened for writing, which this object owns.
class TDevice final : public TStreamOutput {
public:
    explicit TDevice(windows::THandle handle) : handle_(std::move(handle)) {}
    TSomeWritten WriteSome(QByteArrayView bytes) override {
        return WriteSomeTo(handle_.get(), bytes);
    }
    std::optional<TStreamWrite> WriteConsoleText(const QString &) override { return std::nullopt; }

private:
    windows::THandle handle_;
};

// The device a path names: NUL in any folder (as the shell's >NUL writes
// to it), or a device by its own path ("\\.\NAME"); empty for anything
// else. The other devices' names are refused as file names (NameFault).
std::wstring DevicePath(const QByteArray &path) {
    if (path.startsWith("\\\\.\\"))
        return windows::Wide(path);
    // The later of the two separators wins: "C:/tmp\nul" leaves "nul", which matches in any case.
    // Without a separator slash is -1 and the whole path is the name. "NUL.txt" does not match.
    qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash < 0 && path.size() >= 2 && path[1] == ':')
        slash = 1; // "C:NUL"
    const QByteArray name = path.sliced(slash + 1);
    return name.compare("NUL", Qt::CaseInsensitive) == 0 ? std::wstring(LR"(\\.\NUL)")
                                                         : std::wstring();
}

} // namespace

std::unique_ptr<TStreamOutput> MakeStandardStream(TStandardStream which) {
    return std::make_unique<TStandardOutput>(which == TStandardStream::Output ? STD_OUTPUT_HANDLE
                                                                              : STD_ERROR_HANDLE);
}

std::unique_ptr<TStreamOutput> OpenDevice(const QByteArray &path) {
    const std::wstring name = DevicePath(path);
    if (name.empty()) {
        errno = 0;
        return nullptr;
    }
    windows::THandle handle(::CreateFileW(name.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        windows::SetErrnoFromLastError();
        return nullptr;
    }
    if (::GetFileType(handle.get()) != FILE_TYPE_CHAR) {
        errno = 0;
        return nullptr;
    }
    return std::make_unique<TDevice>(std::move(handle));
}

} // namespace runtime
