#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Makes the rename itself durable.
void SyncDirectory(const QString &directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool SaveFileAtomically(const QString &path, QByteArrayView content) {
    QSaveFile file(path);
    // Unbuffered, so that a failing write is seen here: QSaveFile does not
    // notice a write that fails only while its buffer is flushed at commit,
    // and would rename a truncated file over the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    qsizetype written = 0;
    while (written < content.size()) {
        const qint64 n = file.write(content.data() + written, content.size() - written);
        if (n <= 0) {
            file.cancelWriting();
            file.commit(); // discards the temporary file
            return false;
        }
        written += n;
    }
    if (!file.commit())
        return false;
    SyncDirectory(QFileInfo(path).absolutePath());
    return true;
}

} // namespace platform
