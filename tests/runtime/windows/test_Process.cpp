// The process's protection on Windows: another program of the same user
// reaches neither its memory nor its DACL, nor the protected thread.
#include "runtime/Process.h"

#include <QProcess>
#include <QtTest>

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Wine's ntdll exports wine_get_version and Windows' own does not, so finding the export is enough
// to tell them apart.
bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

} // namespace

class TestWindowsProcess : public QObject {
    Q_OBJECT

private slots:
    void othersOfTheUserKeptOut_data() {
        QTest::addColumn<bool>("thread");
        QTest::addColumn<uint>("access");
        QTest::newRow("its memory, read") << false << uint(PROCESS_VM_READ);
        QTest::newRow("its memory, written")
            << false << uint(PROCESS_VM_WRITE | PROCESS_VM_OPERATION);
        // An owner is normally granted WRITE_DAC whatever the DACL lists, so this right needs a
        // row of its own.
        QTest::newRow("its DACL, rewritten by the owner") << false << uint(WRITE_DAC);
        QTest::newRow("a thread made in it") << false << uint(PROCESS_CREATE_THREAD);
        QTest::newRow("its thread's registers") << true << uint(THREAD_GET_CONTEXT);
        QTest::newRow("its thread's DACL") << true << uint(WRITE_DAC);
    }
    // Starts this same executable as a protected child, then asks the system for one access right
    // per row. Rights are checked when the handle is opened, so nothing has to be read or written.
    void othersOfTheUserKeptOut() {
        QFETCH(bool, thread);
        QFETCH(uint, access);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--protected")});
        QVERIFY(child.waitForReadyRead(20000));
        // A child with main thread 4312 prints "protected 4312", which splits into the two fields
        // checked below.
        const QList<QByteArray> told = child.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(0), QByteArray("protected"));
        const DWORD id = told.at(1).toULong();
        const DWORD processId = DWORD(child.processId());
        HANDLE opened =
            thread ? ::OpenThread(access, FALSE, id) : ::OpenProcess(access, FALSE, processId);
        const bool reached = opened != nullptr;
        if (opened)
            ::CloseHandle(opened);
        // It may still be waited for and ended.
        HANDLE waitable = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
        QVERIFY(waitable != nullptr);
        ::TerminateProcess(waitable, 0);
        ::CloseHandle(waitable);
        QVERIFY(child.waitForFinished());
        // Judged only after the child has ended, because QSKIP and a failed QVERIFY both leave the
        // function at once.
        if (reached && UnderWine())
            QSKIP("wine checks no process or thread DACL; run this on Windows");
        QVERIFY(!reached);
    }
};

int main(int argc, char *argv[]) {
    // The child's role is taken before any Qt object exists; other arguments go to QTest.
    if (argc == 2 && std::strcmp(argv[1], "--protected") == 0) {
        const bool protectedNow = runtime::ProtectProcessMemory();
        std::printf("%s %lu\n", protectedNow ? "protected" : "open", ::GetCurrentThreadId());
        // Standard output is a pipe here and would be buffered: unflushed, the line would outlast
        // the parent's 20-second wait.
        std::fflush(stdout);
        ::Sleep(60000);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWindowsProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Process.moc"
