// Memory for secrets on Windows: every page locked into the working set
// while it is held (the working set grown where it is too small for it), and
// given back whole when it is freed.
#include "runtime/SecretMemory.h"

#include <QtTest>

#include <windows.h>

#include <psapi.h>

namespace {

std::size_t PageSize() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

// How many of the pages from `bytes` on are locked in the working set, as
// the system tells it; -1 where it tells nothing.
qsizetype LockedPages(const char *bytes, std::size_t size) {
    qsizetype locked = 0;
    for (std::size_t at = 0; at < size; at += PageSize()) {
        PSAPI_WORKING_SET_EX_INFORMATION info{};
        info.VirtualAddress = const_cast<char *>(bytes + at);
        if (!::QueryWorkingSetEx(::GetCurrentProcess(), &info, sizeof info))
            return -1;
        if (info.VirtualAttributes.Valid && info.VirtualAttributes.Locked)
            ++locked;
    }
    return locked;
}

// Whether the system tells a page locked by VirtualLock as locked (wine
// does not).
bool SystemTellsLockedPages() {
    void *page = ::VirtualAlloc(nullptr, PageSize(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool tells = page && ::VirtualLock(page, PageSize()) &&
                       LockedPages(static_cast<const char *>(page), PageSize()) == 1;
    if (page) {
        ::VirtualUnlock(page, PageSize());
        ::VirtualFree(page, 0, MEM_RELEASE);
    }
    return tells;
}

// Whether the system lets this process lock `size` bytes at all, its
// working set grown for them (under wine the limit is the Unix one on
// locked memory, 8 MiB for an ordinary user of Debian).
bool SystemLetsLock(std::size_t size) {
    void *memory = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T least = 0;
    SIZE_T most = 0;
    const bool lets =
        memory && ::GetProcessWorkingSetSize(::GetCurrentProcess(), &least, &most) &&
        ::SetProcessWorkingSetSize(::GetCurrentProcess(), least + size, most + size) &&
        ::VirtualLock(memory, size);
    if (memory) {
        if (lets)
            ::VirtualUnlock(memory, size);
        ::VirtualFree(memory, 0, MEM_RELEASE);
    }
    if (lets)
        ::SetProcessWorkingSetSize(::GetCurrentProcess(), least, most);
    return lets;
}

bool Released(const char *bytes) {
    MEMORY_BASIC_INFORMATION info{};
    return ::VirtualQuery(bytes, &info, sizeof info) == sizeof info && info.State == MEM_FREE;
}

} // namespace

class TestWindowsSecretMemory : public QObject {
    Q_OBJECT

private slots:
    // Sizes from one byte to far beyond the working set a process starts
    // with (a few hundred KiB to 1.4 MiB).
    void lockedWhileHeld_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("a page and a byte") << qint64(PageSize() + 1);
        QTest::newRow("1 MiB") << qint64(1 << 20);
        QTest::newRow("16 MiB, more than the working set allows at first") << qint64(16 << 20);
    }
    void lockedWhileHeld() {
        QFETCH(qint64, bytes);
        if (!SystemLetsLock(std::size_t(bytes)))
            QSKIP("this process may not lock that much memory here");
        const runtime::TSecretMemory memory = runtime::AllocateSecretMemory(std::size_t(bytes));
        QVERIFY(memory.bytes);
        QVERIFY(memory.size >= std::size_t(bytes));
        QCOMPARE(memory.size % PageSize(), std::size_t(0));
        QCOMPARE(memory.lockedBytes, memory.size);
        const qsizetype locked =
            SystemTellsLockedPages() ? LockedPages(memory.bytes, memory.size) : -1;
        memory.bytes[memory.size - 1] = 'x'; // all of it may be written
        runtime::FreeSecretMemory(memory.bytes, memory.lockedBytes);
        QVERIFY(Released(memory.bytes));
        if (locked < 0)
            QSKIP("this system does not tell which pages are locked (the lock was granted)");
        QCOMPARE(locked, qsizetype(memory.size / PageSize()));
    }
};

QTEST_GUILESS_MAIN(TestWindowsSecretMemory)
#include "test_SecretMemory.moc"
