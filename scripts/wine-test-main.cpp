// The main of every Windows test program: tells the runner that its tests begin
// (test-start-steps.h), runs the GoogleTest (and GoogleMock) tests under a watch on each test's
// time (test-hang-watchdog.h) and, once they have run, proves it to the runner
// (test-run-proof.h says why).
#include "test-hang-watchdog.h"
#include "test-run-proof.h"
#include "test-start-steps.h"

#include <gmock/gmock.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The value of a variable the runner set for this program alone: the programs it starts,
// copies of itself among them, must not answer for it.
std::wstring TakeRunnerVariable(const wchar_t *name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    SetEnvironmentVariableW(name, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

void ProveFinishedRun(const std::wstring &path, int result)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    char line[64];
    const int length = std::snprintf(line, sizeof(line), "%lu %d\n", GetCurrentProcessId(), result);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

// The bound of one test: the variable's, when the test's set-up gives one.
DWORD TestHangBoundMs()
{
    const std::wstring bound = TakeRunnerVariable(TEST_HANG_BOUND_VARIABLE);
    const unsigned long boundMs = bound.empty() ? 0 : std::wcstoul(bound.c_str(), nullptr, 10);
    return boundMs > 0 ? static_cast<DWORD>(boundMs) : TestHangWatchdog::kDefaultBoundMs;
}

} // namespace

int main(int argc, char **argv)
{
    const std::wstring proofPath = TakeRunnerVariable(TEST_RUN_PROOF_VARIABLE);
    AppendStartStep(TakeRunnerVariable(TEST_START_STEPS_VARIABLE).c_str(), TEST_START_TESTS_STEP,
                    "running the tests");
    testing::InitGoogleMock(&argc, argv);
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    TestHangWatchdog watchdog(TestHangBoundMs());
    listeners.Append(&watchdog);
    const int result = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    if (!proofPath.empty()) {
        ProveFinishedRun(proofPath, result);
    }
    return result;
}
