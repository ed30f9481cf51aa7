/*
 * Expresses file sharing and privacy as plain Unix modes, and imitates a full disk with a file
 * size limit that TDiskFull holds for its lifetime.
 */
#include "support/FileAccess.h"

#include "support/ChildProcess.h"
#include "support/NonRegularFiles.h"

#include <QFile>

#include <sys/stat.h>

bool ShareWithEveryone(const QString &path) {
    return ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
}

bool ShareWithGroup(const QString &path) {
    return ::chmod(QFile::encodeName(path).constData(), 0660) == 0;
}

bool MakePipe(const QString &path) {
    return MakeNonRegularFile(QStringLiteral("pipe"), path);
}

TPrivacy PrivacyOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The mask keeps the set-ID and sticky bits, so 04600 is not private. The text is four octal
    // digits, such as "mode 0644".
    const unsigned mode = st.st_mode & 07777;
    return {true, mode == 0600, QStringLiteral("mode %1").arg(mode, 4, 8, QLatin1Char('0'))};
}

// The file size limit: a write past it fails with EFBIG.
struct TDiskFull::TSaved {
    explicit TSaved(long bytes) : limit(rlim_t(bytes)) {}
    TFileSizeLimit limit;
};

TDiskFull::TDiskFull(long bytes) : saved_(std::make_unique<TSaved>(bytes)) {}

bool TDiskFull::CountsBytes() {
    return true;
}

TDiskFull::~TDiskFull() = default;
