#pragma once

#include <windows.h>

namespace runtime::windows {

// Security attributes that give a new file to the user alone: a protected
// DACL (nothing inherited from the folder) with one entry, full access for
// the user. Kept for the life of the object.
class TPrivateAccess {
public:
    TPrivateAccess();
    ~TPrivateAccess();
    TPrivateAccess(const TPrivateAccess &) = delete;
    TPrivateAccess &operator=(const TPrivateAccess &) = delete;

    // Null where the user's identity could not be read.
    SECURITY_ATTRIBUTES *Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// Whether the file's DACL grants nobody but the user (and the system's own
// accounts) any access.
bool OpenToTheUserAlone(HANDLE file);

} // namespace runtime::windows
