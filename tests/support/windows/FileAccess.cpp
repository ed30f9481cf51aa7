#include "support/FileAccess.h"

#include "runtime/FileWriter.h"
#include "runtime/windows/User.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <cerrno>

namespace {

std::wstring Wide(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The DACL of a file as SDDL text ("D:P(A;;FA;;;S-1-5-…)"), or nothing
// where the system keeps none.
QString DaclOf(const QString &path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    wchar_t *text = nullptr;
    QString dacl;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        dacl = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return dacl;
}

// The SID of the user this process runs as ("S-1-5-…").
QString UserSid() {
    return QString::fromStdWString(runtime::windows::UserSidText());
}

// Sets a file's DACL from SDDL, protected from inheritance.
bool SetDacl(const QString &path, const QString &sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = Wide(path);
    const bool set =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

} // namespace

bool ShareWithEveryone(const QString &path) {
    return SetDacl(path, QStringLiteral("D:P(A;;FA;;;%1)(A;;FR;;;WD)").arg(UserSid()));
}

// The machine's users (BU), read and write.
bool ShareWithGroup(const QString &path) {
    return SetDacl(path, QStringLiteral("D:P(A;;FA;;;%1)(A;;FRFW;;;BU)").arg(UserSid()));
}

bool MakePipe(const QString &) {
    return false;
}

// Every entry that allows anything is the user's (or the system's own
// account's, which wine adds to every file), and the DACL inherits nothing
// where the system keeps that flag (Windows does; wine makes every file's
// DACL from its Unix mode).
TPrivacy PrivacyOf(const QString &path) {
    const QString dacl = DaclOf(path);
    if (dacl.isEmpty())
        return {};
    static const QRegularExpression entry(QStringLiteral("\\(A;[^;]*;[^;]*;;;([^)]*)\\)"));
    QStringList holders;
    for (const QRegularExpressionMatch &m : entry.globalMatch(dacl))
        holders << m.captured(1);
    holders.removeAll(QStringLiteral("SY"));
    return {true, holders == QStringList{UserSid()} && !dacl.contains(QStringLiteral("ID;")), dacl};
}

// Windows has no per-process size limit: the disk is full where a store
// makes its file durable, after every byte was written.
struct TDiskFull::TSaved {};

TDiskFull::TDiskFull(long) : saved_(std::make_unique<TSaved>()) {
    runtime::SetSyncForTesting([](int) {
        errno = ENOSPC;
        return -1;
    });
}

bool TDiskFull::CountsBytes() {
    return false;
}

TDiskFull::~TDiskFull() {
    runtime::SetSyncForTesting(nullptr);
}
