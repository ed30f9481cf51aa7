#include "support/FileAccess.h"

#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

bool ShareWithEveryone(const QString &path) {
    return ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
}

bool ShareWithGroup(const QString &path) {
    return ::chmod(QFile::encodeName(path).constData(), 0660) == 0;
}

bool MakePipe(const QString &path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

TPrivacy PrivacyOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const unsigned mode = st.st_mode & 07777;
    return {true, mode == 0600, QStringLiteral("mode %1").arg(mode, 4, 8, QLatin1Char('0'))};
}

// The file size limit: a write past it fails with EFBIG (its signal ignored).
struct TDiskFull::TSaved {
    rlimit limit{};
    void (*handler)(int) = nullptr;
};

TDiskFull::TDiskFull(long bytes) : saved_(std::make_unique<TSaved>()) {
    getrlimit(RLIMIT_FSIZE, &saved_->limit);
    saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_->limit;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool TDiskFull::CountsBytes() {
    return true;
}

TDiskFull::~TDiskFull() {
    setrlimit(RLIMIT_FSIZE, &saved_->limit);
    std::signal(SIGXFSZ, saved_->handler);
}
