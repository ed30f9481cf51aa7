// The list's memory kept out of swap where the system allows it (Unix: the
// limit on locked memory).
#include "storage/PasswordList.h"
#include "support/ChildProcess.h"

#include <QtTest>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

// The bytes of this process's memory locked into memory (VmLck).
qint64 LockedBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmLck:"))
            return line.sliced(6).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// A list of about `bytes` of text.
void Fill(TPasswordList &list, std::size_t bytes) {
    list.Expect(qsizetype(bytes / 16), qsizetype(bytes));
    for (std::size_t i = 0; i < bytes / 16; ++i)
        list.AppendAscii("0123456789abcdef");
}

} // namespace

class TestPasswordListUnix : public QObject {
    Q_OBJECT

private slots:
    // Kept out of swap where the limit on locked memory allows it, and
    // unlocked when let go of.
    void locksItsTextWhereAllowed() {
        constexpr std::size_t kBytes = 1 << 20;
        void *probe = std::calloc(kBytes, 1);
        const qint64 unlocked = LockedBytes();
        const bool mayLock =
            probe && ::mlock(probe, kBytes) == 0 && LockedBytes() - unlocked >= qint64(kBytes);
        if (probe)
            ::munlock(probe, kBytes);
        std::free(probe);
        if (!mayLock)
            QSKIP("This process cannot lock 1 MiB of memory (RLIMIT_MEMLOCK, or a sanitizer "
                  "that ignores mlock)");
        const qint64 before = LockedBytes();
        {
            TPasswordList list;
            Fill(list, kBytes);
            QVERIFY(LockedBytes() - before >= qint64(kBytes));
        }
        QCOMPARE(LockedBytes(), before);
    }

    // Where nothing may be locked the list works all the same.
    void worksWhereNothingMayBeLocked() {
        const std::optional<int> result = RunInChild(true, [] {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_MEMLOCK, &none) != 0)
                return 2;
            TPasswordList list;
            Fill(list, 1 << 20);
            return list.Count() == (1 << 20) / 16 && list.At(0) == u"0123456789abcdef" &&
                           LockedBytes() == 0
                       ? 0
                       : 1;
        });
        if (!result)
            QSKIP("No unprivileged child could be run here");
        QCOMPARE(*result, 0);
    }
};

QTEST_GUILESS_MAIN(TestPasswordListUnix)
#include "test_PasswordList.moc"
