#include "runtime/StandardStreams.h"

#include "runtime/windows/Console.h"
#include "runtime/windows/Handle.h"
#include "runtime/windows/Path.h"

#include <algorithm>
#include <cerrno>

namespace runtime {

namespace {

TStreamWrite WriteAll(HANDLE handle, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(handle, bytes.data() + done, chunk, &n, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA)
                return TStreamWrite::Closed;
            errno = windows::ErrnoOf(error);
            return TStreamWrite::Failed;
        }
        if (n == 0) {
            errno = EIO;
            return TStreamWrite::Failed;
        }
        done += n;
    }
    return TStreamWrite::Written;
}

// The device a path names: NUL in any folder (as the shell's >NUL writes
// to it), or a device by its own path ("\\.\NAME"); empty for anything
// else. The other devices' names are refused as file names (NameFault).
std::wstring DevicePath(const QByteArray &path) {
    if (path.startsWith("\\\\.\\"))
        return windows::Wide(path);
    qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (slash < 0 && path.size() >= 2 && path[1] == ':')
        slash = 1; // "C:NUL"
    const QByteArray name = path.sliced(slash + 1);
    return name.compare("NUL", Qt::CaseInsensitive) == 0 ? std::wstring(LR"(\\.\NUL)")
                                                         : std::wstring();
}

// Writes `text` to a console as UTF-16, which it shows whatever its output
// code page; none where `handle` is no console.
std::optional<TStreamWrite> WriteConsoleText(HANDLE handle, const QString &text) {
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

} // namespace

TStreamWrite WriteStandardOutputText(const QString &text) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (const std::optional<TStreamWrite> written = WriteConsoleText(output, text))
        return *written;
    return WriteAll(output, text.toLocal8Bit());
}

void WriteStandardErrorText(const QString &text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!WriteConsoleText(error, text))
        WriteAll(error, text.toLocal8Bit());
}

TStreamWrite WriteStandardOutput(QByteArrayView bytes) {
    return WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WriteStandardError(QByteArrayView bytes) {
    WriteAll(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}

struct TDeviceOutput::TNative {
    windows::THandle handle;
};

std::optional<TDeviceOutput> TDeviceOutput::Open(const QByteArray &path) {
    const std::wstring name = DevicePath(path);
    if (name.empty()) {
        errno = 0;
        return std::nullopt;
    }
    windows::THandle handle(::CreateFileW(name.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        windows::SetErrnoFromLastError();
        return std::nullopt;
    }
    if (::GetFileType(handle.get()) != FILE_TYPE_CHAR) {
        errno = 0;
        return std::nullopt;
    }
    return TDeviceOutput(std::make_unique<TNative>(TNative{std::move(handle)}));
}

TDeviceOutput::TDeviceOutput(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TDeviceOutput::~TDeviceOutput() = default;

TDeviceOutput::TDeviceOutput(TDeviceOutput &&other) noexcept = default;

TStreamWrite TDeviceOutput::Write(QByteArrayView bytes) {
    return WriteAll(native_->handle.get(), bytes);
}

} // namespace runtime
