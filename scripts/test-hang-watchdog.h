// The watch on every test of a Windows test program: a test that runs past its bound is a hang.
//
// Every wait of a test has a bound of its own, but a call that never returns (into the system,
// or a lock) has none, and ctest's limit ends such a program without a word of where it stood.
// The watchdog reports the test, and where each of the program's threads is, on standard
// output, and ends the program with a failure well before that limit.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#define TEST_HANG_BOUND_VARIABLE L"QUORVANE_TEST_HANG_BOUND_MS"

class TestHangWatchdog : public testing::EmptyTestEventListener
{
public:
    // The exit code of a program the watchdog ended.
    static constexpr UINT kHangExitCode = 124;
    // The bound of one test unless the program is given another.
    static constexpr DWORD kDefaultBoundMs = 400000;

    explicit TestHangWatchdog(DWORD boundMs);
    TestHangWatchdog(const TestHangWatchdog &) = delete;
    TestHangWatchdog &operator=(const TestHangWatchdog &) = delete;
    ~TestHangWatchdog() override;

    void OnTestStart(const testing::TestInfo &test) override;
    void OnTestEnd(const testing::TestInfo &test) override;

private:
    static DWORD WINAPI Watch(void *self);
    static DWORD WINAPI EndUnreported(void *self);
    void ReportAndEnd(ULONGLONG ranMs);

    DWORD m_boundMs;
    HANDLE m_wake;
    HANDLE m_thread;
    CRITICAL_SECTION m_lock;
    bool m_ending = false;
    bool m_running = false;
    ULONGLONG m_startedMs = 0;
    DWORD m_testThreadId = 0;
    char m_testName[256] = {};
};
