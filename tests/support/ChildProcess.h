#pragma once

// Helpers for tests of failures that root could otherwise bypass.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <optional>

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and gives its result (an exit code from 0 to
// 255), or none when the child could not be run as asked. With
// `dropPrivileges`, a child of root first becomes the unprivileged user
// nobody, so that file permissions hold for it; a child of anyone else keeps
// its user, for whom they hold already.
template <class Body> std::optional<int> RunInChild(bool dropPrivileges, Body &&body) {
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        if (dropPrivileges && getuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(125);
        }
        int code = 124;
        try {
            code = body();
        } catch (...) {
            code = 123;
        }
        _exit(code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    if (WEXITSTATUS(status) == 125)
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Limits the size of files this process may write, as a full disk would:
// a write past the limit fails (with EFBIG) instead of growing the file.
// Root is held to the limit as well.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit saved_{};
    sighandler_t previousHandler_ = nullptr;
};
