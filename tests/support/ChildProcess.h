#pragma once

// Helpers for tests of failures that root could otherwise bypass.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

inline constexpr uid_t kNobody = 65534;
// A user with no account, for files and links of "another user"; only root
// can make them.
inline constexpr uid_t kOtherUser = 23456;
inline constexpr uid_t kFolderOwner = 23457;

// Makes this process (a child of root) the user `uid`, with no other group
// than the user's number: file permissions then hold for it.
inline bool BecomeUser(uid_t uid) {
    return setgroups(0, nullptr) == 0 && setgid(gid_t(uid)) == 0 && setuid(uid) == 0;
}

// What `body` returns, or 123 where it throws: the exit code of a child.
template <class Body> int ResultOf(Body &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return 123;
    }
}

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
            if (!BecomeUser(kNobody))
                _exit(125);
        }
        _exit(ResultOf(body));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    if (WEXITSTATUS(status) == 125)
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Runs `body(folder)` in a forked child that has a folder on a disk of its
// own of `bytes` bytes (a tmpfs in a private mount namespace; for a user
// without root, inside a user namespace of the child's), so that it can
// fill it. None when the system allows no such namespace.
template <class Body> std::optional<int> RunOnSmallDisk(std::size_t bytes, Body &&body) {
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0)
                _exit(125);
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                _exit(125);
            auto write = [](const char *file, const std::string &text) {
                const int fd = open(file, O_WRONLY);
                const bool ok =
                    fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
                if (fd >= 0)
                    close(fd);
                return ok;
            };
            if (!write("/proc/self/setgroups", "deny") ||
                !write("/proc/self/uid_map",
                       std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !write("/proc/self/gid_map",
                       std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                _exit(125);
        }
        char folder[] = "/tmp/sortena-disk-XXXXXX";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !mkdtemp(folder))
            _exit(125);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        int code = 125;
        if (mount("tmpfs", folder, "tmpfs", 0, options.c_str()) == 0) {
            code = ResultOf([&] { return body(std::string(folder)); });
            umount(folder);
        }
        rmdir(folder);
        _exit(code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Runs `body` in a child again and again, killing it with SIGKILL the n-th
// time `step` is called from it (n = 1, 2, ...), until a run ends without
// a kill; after each run `check` looks at what is left. Gives the number of
// runs that were killed, or none when a child failed otherwise. `setStep`
// installs the function the code under test calls at every step.
inline int killAtStep = 0;
inline int stepsTaken = 0;
inline void KillAtStep(const char *) {
    if (++stepsTaken == killAtStep)
        kill(getpid(), SIGKILL);
}
template <class SetStep, class Body, class Check>
std::optional<int> KillAtEveryStep(SetStep &&setStep, Body &&body, Check &&check) {
    for (int n = 1; n < 1000; ++n) {
        const pid_t pid = fork();
        if (pid < 0)
            return std::nullopt;
        if (pid == 0) {
            killAtStep = n;
            stepsTaken = 0;
            setStep(&KillAtStep);
            _exit(ResultOf(body));
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return std::nullopt;
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!check(killed))
            return std::nullopt;
        if (!killed)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional<int>(n - 1)
                                                                 : std::nullopt;
    }
    return std::nullopt;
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
