// The watch that the main of every Windows test program keeps on each test's time.
#include "own-copy-run.h"
#include "test-hang-watchdog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The bound the hanging program is run with, and how far beyond it the report may come: the
// program's start and its report on a busy machine, far below the limit of this test.
const DWORD kShortBoundMs = 3000;
const DWORD kReportWithinMs = 100000;
// Ends a program the watchdog missed, still below the test framework's limit.
const DWORD kMissedHangMs = 200000;

// Where the hanging test waits: a frame of its own, which a call into the system returns to.
__attribute__((noinline)) void WaitForEver()
{
    volatile bool forever = true;
    while (forever)
        Sleep(1000);
}

// The offsets into this program that a function spans, as its unwind data tells them.
struct Span
{
    DWORD64 begin;
    DWORD64 end;
};

Span SpanOf(void (*function)())
{
    DWORD64 imageBase = 0;
    const PRUNTIME_FUNCTION entry =
        RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(function), &imageBase, nullptr);
    return entry ? Span{entry->BeginAddress, entry->EndAddress} : Span{0, 0};
}

std::string ProgramName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    const std::wstring name = full.substr(full.rfind(L'\\') + 1);
    return std::string(name.begin(), name.end());
}

// Whether a frame line of the report ("  #<n> <module>+0x<offset>") lies in the span of this
// program.
bool ReportHasFrameIn(const std::string &report, const std::string &program, const Span &span)
{
    std::istringstream lines(report);
    const std::string prefix = program + "+0x";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(prefix);
        if (line.find("  #") != 0 || at == std::string::npos)
            continue;
        const DWORD64 offset = std::strtoull(line.c_str() + at + prefix.size(), nullptr, 16);
        if (offset >= span.begin && offset < span.end)
            return true;
    }
    return false;
}

// Runs this program with these arguments and a short bound.
OwnCopyRun RunCopy(const std::wstring &arguments)
{
    SetEnvironmentVariableW(TEST_HANG_BOUND_VARIABLE, std::to_wstring(kShortBoundMs).c_str());
    OwnCopyRun run = RunOwnCopy(arguments, kMissedHangMs);
    SetEnvironmentVariableW(TEST_HANG_BOUND_VARIABLE, nullptr);
    EXPECT_TRUE(run.started) << "the copy did not start: error " << run.startError;
    return run;
}

// A test that hangs beside a thread of its own that hangs too.
TEST(TestHangWatchdog, DISABLED_Hangs)
{
    HANDLE other = CreateThread(
        nullptr, 0,
        [](void *) -> DWORD {
            WaitForEver();
            return 0;
        },
        nullptr, 0, nullptr);
    CloseHandle(other);
    WaitForEver();
}

TEST(TestHangWatchdog, DISABLED_EndsInTime)
{
    Sleep(kShortBoundMs / 30);
}

// A test that runs past its bound ends its program with a failure, after a report on standard
// output of the test and of where each thread of the program is, well before the limit of the
// test framework would end it without a word.
TEST(TestHangWatchdog, EndsAHangingTestWithWhereEachThreadIs)
{
    const OwnCopyRun run = RunCopy(L"--gtest_filter=TestHangWatchdog.DISABLED_Hangs");
    EXPECT_EQ(run.exitCode, TestHangWatchdog::kHangExitCode) << run.output;
    EXPECT_LT(run.tookMs, kShortBoundMs + kReportWithinMs) << "ended by the missed-hang bound";
    EXPECT_NE(run.output.find("[  HANG    ] TestHangWatchdog.DISABLED_Hangs ran "),
              std::string::npos)
        << run.output;
    // Both hanging threads, the test's and the other, are found in the function they wait in.
    const std::string program = ProgramName();
    const Span waitForEver = SpanOf(&WaitForEver);
    ASSERT_LT(waitForEver.begin, waitForEver.end);
    const std::size_t testThread = run.output.find("(the test's):\n");
    ASSERT_NE(testThread, std::string::npos) << run.output;
    const std::size_t nextThread = run.output.find("\nthread ", testThread);
    const std::string testFrames = run.output.substr(testThread, nextThread - testThread);
    EXPECT_TRUE(ReportHasFrameIn(testFrames, program, waitForEver)) << run.output;
    std::string otherFrames = run.output.substr(0, testThread);
    if (nextThread != std::string::npos)
        otherFrames += run.output.substr(nextThread);
    EXPECT_TRUE(ReportHasFrameIn(otherFrames, program, waitForEver)) << run.output;
    EXPECT_NE(run.output.find("[  HANG    ] TestHangWatchdog.DISABLED_Hangs: the program is "
                              "ended\n"),
              std::string::npos)
        << run.output;
}

// Tests within their bound are left alone, however long they run together: the bound is each
// test's.
TEST(TestHangWatchdog, LeavesTestsWithinTheirBound)
{
    const OwnCopyRun run =
        RunCopy(L"--gtest_filter=TestHangWatchdog.DISABLED_EndsInTime --gtest_repeat=60");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("HANG"), std::string::npos) << run.output;
}

} // namespace
