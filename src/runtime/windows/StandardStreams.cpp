#include "runtime/StandardStreams.h"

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

// The names by which Windows reaches a character device from any folder.
bool IsDeviceName(const QByteArray &path) {
    const QByteArray name = path.toUpper();
    return name == "NUL" || name == "CON" || name == "CONOUT$" || name.startsWith("\\\\.\\");
}

} // namespace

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
    if (!IsDeviceName(path)) {
        errno = 0;
        return std::nullopt;
    }
    const std::wstring name = windows::Wide(path);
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
