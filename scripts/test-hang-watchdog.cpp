#include "test-hang-watchdog.h"

#include "thread-frames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How long the report may take before the program is ended without the rest of it: a held
// thread may hold what the report needs.
const DWORD kReportBoundMs = 60000;
const DWORD kMostLookLateMs = 5000;

void WriteText(HANDLE file, const char *text)
{
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// Taken before the report, as finding the modules takes memory; static, as the report runs
// once and the table is large.
ModuleTable reportModules;

} // namespace

TestHangWatchdog::TestHangWatchdog(DWORD boundMs)
    : m_boundMs(boundMs), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, &TestHangWatchdog::Watch, this, 0, nullptr);
}

TestHangWatchdog::~TestHangWatchdog()
{
    EnterCriticalSection(&m_lock);
    m_ending = true;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_wake);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    CloseHandle(m_wake);
    DeleteCriticalSection(&m_lock);
}

void TestHangWatchdog::OnTestStart(const testing::TestInfo &test)
{
    EnterCriticalSection(&m_lock);
    std::snprintf(m_testName, sizeof(m_testName), "%s.%s", test.test_suite_name(), test.name());
    m_testThreadId = GetCurrentThreadId();
    m_startedMs = GetTickCount64();
    m_running = true;
    LeaveCriticalSection(&m_lock);
}

void TestHangWatchdog::OnTestEnd(const testing::TestInfo &)
{
    EnterCriticalSection(&m_lock);
    m_running = false;
    LeaveCriticalSection(&m_lock);
}

DWORD WINAPI TestHangWatchdog::Watch(void *self)
{
    auto &watchdog = *static_cast<TestHangWatchdog *>(self);
    // Looked at often within the bound: a hang is ended at most a tenth of it, and at most a
    // few seconds, late.
    const DWORD period = std::min<DWORD>(watchdog.m_boundMs / 10 + 1, kMostLookLateMs);
    for (;;) {
        WaitForSingleObject(watchdog.m_wake, period);
        EnterCriticalSection(&watchdog.m_lock);
        const bool ending = watchdog.m_ending;
        const ULONGLONG ranMs = GetTickCount64() - watchdog.m_startedMs;
        const bool hung = watchdog.m_running && ranMs > watchdog.m_boundMs;
        LeaveCriticalSection(&watchdog.m_lock);
        if (ending)
            return 0;
        if (hung)
            watchdog.ReportAndEnd(ranMs);
    }
}

DWORD WINAPI TestHangWatchdog::EndUnreported(void *)
{
    Sleep(kReportBoundMs);
    WriteText(GetStdHandle(STD_OUTPUT_HANDLE), "\n(the report was cut short: it did not end)\n");
    TerminateProcess(GetCurrentProcess(), kHangExitCode);
    return 0;
}

// The hung thread holds whatever it held (the C library's stream locks, the heap's): the report
// takes no memory once it names the threads, writes straight to the process's standard output,
// and the program ends without running anything more of its own.
void TestHangWatchdog::ReportAndEnd(ULONGLONG ranMs)
{
    DWORD guardId = 0;
    CloseHandle(CreateThread(nullptr, 0, &TestHangWatchdog::EndUnreported, nullptr, 0, &guardId));
    reportModules.Take();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    char line[512];
    std::snprintf(line, sizeof(line),
                  "\n[  HANG    ] %s ran %llu s, past the bound of %lu s of a test; where each "
                  "thread of the program is (module+offset of its frames):\n",
                  m_testName, ranMs / 1000, m_boundMs / 1000);
    WriteText(output, line);
    WriteOtherThreadsFrames(output, reportModules, m_testThreadId, "(the test's)", guardId);
    std::snprintf(line, sizeof(line), "[  HANG    ] %s: the program is ended\n", m_testName);
    WriteText(output, line);
    TerminateProcess(GetCurrentProcess(), kHangExitCode);
}
