#pragma once

// Who may use a file, and a disk that fills up, in each system's own terms.

#include <QString>

#include <memory>

// Lets every user of the machine read the file at `path`.
bool ShareWithEveryone(const QString &path);
// Lets the users of a group the owner belongs to read and write it.
bool ShareWithGroup(const QString &path);

// Makes a named pipe at `path`, where the system has them in folders
// (Windows has not: false).
bool MakePipe(const QString &path);

// Whether the file at `path` is its user's alone: mode 0600 on Unix; on
// Windows a DACL that inherits nothing and grants the user alone (besides
// the system's own account). `shown` is what the system records, for a
// failure's message; `known` is false where it records nothing.
struct TPrivacy {
    bool known = false;
    bool isPrivate = false;
    QString shown;
};
TPrivacy PrivacyOf(const QString &path);

// While it lives, the disk is full for this process after `bytes` bytes of
// a file, or where a store makes the file durable.
class TDiskFull {
public:
    explicit TDiskFull(long bytes);
    // Whether writes fail past `bytes` (Unix); where not, only making the
    // file durable fails (Windows).
    static bool CountsBytes();
    ~TDiskFull();
    TDiskFull(const TDiskFull &) = delete;
    TDiskFull &operator=(const TDiskFull &) = delete;

private:
    struct TSaved;
    std::unique_ptr<TSaved> saved_;
};
