#include "runtime/InputStream.h"

#include "runtime/windows/Console.h"
#include "runtime/windows/Handle.h"
#include "runtime/windows/Path.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

namespace runtime {

struct TInputStream::TNative {
    windows::THandle owned; // not valid for standard input, which stays open
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A console: its text is read as UTF-16, whatever its input code page,
    // and handed out as UTF-8.
    bool console = false;
    bool ended = false;    // a line that starts with Ctrl+Z, or nothing more, was read
    bool lineStart = true; // what was read last ends a line
    QString highSurrogate; // the first half of a pair whose second is still to come
    QByteArray text;       // read from the console, not handed out yet
    qsizetype handedOut = 0;
};

namespace {

// The next text typed into a console, up to a line that starts with Ctrl+Z.
qsizetype ReadConsoleText(TInputStream::TNative &in, char *into, qsizetype room) {
    while (in.handedOut == in.text.size() && !in.ended) {
        in.text.clear();
        in.handedOut = 0;
        wchar_t buffer[4096];
        DWORD n = 0;
        if (!::ReadConsoleW(in.handle, buffer, DWORD(std::size(buffer)), &n, nullptr)) {
            windows::SetErrnoFromLastError();
            return -1;
        }
        QString units = std::exchange(in.highSurrogate, QString());
        if (n == 0 || (in.lineStart && buffer[0] == 0x1A)) {
            in.ended = true;
        } else {
            units.append(QStringView(reinterpret_cast<const char16_t *>(buffer), qsizetype(n)));
            in.lineStart = buffer[n - 1] == L'\n';
            if (units.back().isHighSurrogate()) {
                in.highSurrogate = units.back();
                units.chop(1);
            }
        }
        in.text = units.toUtf8();
    }
    const qsizetype n = std::min(room, in.text.size() - in.handedOut);
    std::memcpy(into, in.text.constData() + in.handedOut, std::size_t(n));
    in.handedOut += n;
    return n;
}

std::unique_ptr<TInputStream::TNative> Native(windows::THandle owned, HANDLE handle) {
    auto native = std::make_unique<TInputStream::TNative>();
    native->owned = std::move(owned);
    native->handle = handle;
    native->console = windows::IsConsole(handle);
    return native;
}

} // namespace

TInputStream TInputStream::StandardInput() {
    return TInputStream(Native(windows::THandle(), ::GetStdHandle(STD_INPUT_HANDLE)));
}

std::optional<TInputStream> TInputStream::Open(const QByteArray &path) {
    const std::wstring name = windows::LongPath(path);
    if (name.empty()) {
        errno = path.isEmpty() ? ENOENT : EINVAL;
        return std::nullopt;
    }
    windows::THandle file(::CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        // A folder is not opened as a file: told as such.
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        errno = folder ? EISDIR : windows::ErrnoOf(error);
        return std::nullopt;
    }
    const HANDLE handle = file.get();
    return TInputStream(Native(std::move(file), handle));
}

TInputStream::TInputStream(std::unique_ptr<TNative> native) : native_(std::move(native)) {}

TInputStream::~TInputStream() = default;

TInputStream::TInputStream(TInputStream &&other) noexcept = default;

std::optional<qint64> TInputStream::Size() const {
    LARGE_INTEGER size{};
    if (native_->console || native_->handle == nullptr || native_->handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(native_->handle) != FILE_TYPE_DISK ||
        !::GetFileSizeEx(native_->handle, &size))
        return std::nullopt;
    return qint64(size.QuadPart);
}

qsizetype TInputStream::Read(char *into, qsizetype room) {
    // No standard input at all reads as an empty one.
    if (native_->handle == nullptr || native_->handle == INVALID_HANDLE_VALUE)
        return 0;
    if (native_->console)
        return ReadConsoleText(*native_, into, room);
    DWORD n = 0;
    const DWORD most = DWORD(std::min<qsizetype>(room, 1 << 20));
    if (!::ReadFile(native_->handle, into, most, &n, nullptr)) {
        const DWORD error = ::GetLastError();
        // The writer of a pipe closed it, or a named pipe's server let it
        // go once it was read: its end.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
            error == ERROR_HANDLE_EOF)
            return 0;
        // A message of a pipe longer than the room: the rest comes next.
        if (error != ERROR_MORE_DATA) {
            errno = windows::ErrnoOf(error);
            return -1;
        }
    }
    return qsizetype(n);
}

} // namespace runtime
