// A test program for the runner of the Windows tests: tst_wine_run_finished_run.sh runs it
// through that runner one test at a time (--gtest_filter).
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <string>

namespace {

// Far beyond the moment the script takes to end the program; a safety net should it not.
constexpr DWORD kLongestWaitMs = 300000;

// Writes the text whole under the name at once, so that the script never reads a part of it.
bool WriteWhole(const std::wstring &path, const std::string &text)
{
    const std::wstring partial = path + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool wrote =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size();
    CloseHandle(file);
    return wrote && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// With PROBE_HOLD_AT_START naming a file, the program says in it that it has begun its start
// and holds there, before its main, until it is killed: a start that hangs, or one ended
// from outside before the program ran a test.
const bool kHeldAtStart = [] {
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"PROBE_HOLD_AT_START", path, MAX_PATH) == 0)
        return false;
    if (WriteWhole(path, "holding"))
        Sleep(kLongestWaitMs);
    return true;
}();

// The id of the process that started this one.
DWORD ParentProcessId()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    for (BOOL found = Process32FirstW(snapshot, &entry); found && parent == 0;
         found = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

// With PROBE_END_RUNNER_AT_START set, the program ends the process that started it (the
// runner's wine-own-desktop) before its main, as a Windows program would that ends a process
// by an id it took for one of its own: the runner then ends without a signal and without
// saying why itself.
const bool kRunnerEndedAtStart = [] {
    if (GetEnvironmentVariableW(L"PROBE_END_RUNNER_AT_START", nullptr, 0) == 0)
        return false;
    HANDLE runner = OpenProcess(PROCESS_TERMINATE, FALSE, ParentProcessId());
    if (runner) {
        TerminateProcess(runner, 1);
        CloseHandle(runner);
    }
    Sleep(kLongestWaitMs);
    return true;
}();

TEST(Probe, Passes)
{
    SUCCEED();
}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "the failing test";
}

// Ends the program mid-run with the exit code of a run that passed.
TEST(Probe, EndsMidRun)
{
    ExitProcess(0);
}

// Says that it runs in the file that PROBE_READY_FILE names, then waits to be killed.
TEST(Probe, WaitsToBeKilled)
{
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"PROBE_READY_FILE", path, MAX_PATH), 0u);
    ASSERT_TRUE(WriteWhole(path, "running"));
    Sleep(kLongestWaitMs);
    ADD_FAILURE() << "the program was not killed";
}

} // namespace
