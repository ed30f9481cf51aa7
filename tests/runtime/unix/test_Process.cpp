#include "runtime/Process.h"
#include "support/ChildProcess.h"

#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    // After the start-up call a crash writes no core file and the process
    // cannot be dumped or read by others; in a child, so the test runner
    // keeps its own settings.
    void noCoreAndNotDumpable() {
        const std::optional<int> result = RunInChild(false, [] {
            if (!runtime::ProtectProcessMemory())
                return 1;
            rlimit core{};
            if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0)
                return 2;
            return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 3;
        });
        QVERIFY(result.has_value());
        QCOMPARE(*result, 0);
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "test_Process.moc"
