// Runs one test program on a desktop of its own and returns its exit code.
//
// All programs of one wineserver share its default desktop, and the foreground with it: when a
// program's active window goes, Wine hands the foreground to the next visible window in the
// desktop's z-order, often another test program's; the next program that shows a window with
// activation then takes the foreground from that one, which loses its active window and its
// keyboard focus in the middle of its test. On a desktop of its own a test sees only its own
// windows and those of the programs it starts, which inherit the desktop.
//
// The program runs in a job that ends with this process, so a test stopped at ctest's timeout
// takes its whole process tree with it.
//
// A test passes only when the program proved that its run finished (test-run-proof.h): the
// exit code Wine hands back for a program killed mid-way is no proof of anything.
//
// Each step of the start is told to the runner that watches it (test-start-steps.h), which
// ends and reports a start that hangs.
#include "test-run-proof.h"
#include "test-start-steps.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Handle
{
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : value(handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle()
    {
        if (value)
            CloseHandle(value);
    }
};

struct Desktop
{
    HDESK value = nullptr;
    explicit Desktop(HDESK desktop) : value(desktop) {}
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;
    ~Desktop()
    {
        if (value)
            CloseDesktop(value);
    }
};

// Exit code of a test that could not be started; ctest reports it as a failure.
const int kNotStarted = 125;
// Exit code of a test program that ended without proving that its run finished.
const int kUnfinished = 126;

int Say(const char *message)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, lstrlenA(message), &written, nullptr);
    return kNotStarted;
}

// The file of the start's steps that the runner named, if it named one.
class StartSteps
{
public:
    StartSteps()
    {
        const DWORD length = GetEnvironmentVariableW(TEST_START_STEPS_VARIABLE, m_path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            m_path[0] = L'\0';
    }
    StartSteps(const StartSteps &) = delete;
    StartSteps &operator=(const StartSteps &) = delete;

    void Enter(const char *step, const char *text) const { AppendStartStep(m_path, step, text); }

private:
    wchar_t m_path[MAX_PATH] = {};
};

int Fail(const char *what)
{
    char message[160];
    wsprintfA(message, "wine-own-desktop: %s failed (error %lu)\r\n", what, GetLastError());
    return Say(message);
}

// The command line after this program's own name, quoting kept as it was given.
const wchar_t *CommandAfterOwnName()
{
    const wchar_t *at = GetCommandLineW();
    if (*at == L'"') {
        at = std::wcschr(at + 1, L'"');
        at = at ? at + 1 : L"";
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}

// The process that draws the desktop's window (StartDesktopProcess). It holds this program's
// output, and Wine ends it only about a second after the desktop's last program; closing its
// window ends it at once, so that ctest, which reads that output to its end, does not wait
// for it.
class DesktopHost
{
public:
    DesktopHost() : m_window(GetDesktopWindow())
    {
        DWORD processId = 0;
        GetWindowThreadProcessId(m_window, &processId);
        m_process.value = OpenProcess(SYNCHRONIZE, FALSE, processId);
    }
    DesktopHost(const DesktopHost &) = delete;
    DesktopHost &operator=(const DesktopHost &) = delete;
    ~DesktopHost()
    {
        if (m_process.value && PostMessageW(m_window, WM_CLOSE, 0, 0))
            WaitForSingleObject(m_process.value, 5000);
    }

private:
    HWND m_window;
    Handle m_process;
};

// Starts the process that draws the desktop's window and waits until it answers. Left to Wine,
// that process starts with the desktop's first window, and Wine gives up waiting for it after
// ten seconds, which a busy machine may take: the desktop's window is then made without it, and
// every later window of the desktop waits for ever. Started here, it is waited for as long as
// it takes, within the runner's bound on a step of the start.
bool StartDesktopProcess(const std::wstring &desktopPath, const StartSteps &steps)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring program = std::wstring(folder) + L"\\explorer.exe";
    std::wstring command = L"\"" + program + L"\" /desktop";
    std::wstring desktop = desktopPath;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = &desktop[0];
    PROCESS_INFORMATION started = {};
    steps.Enter("desktop", "starting the process of the test's desktop");
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    char text[120];
    wsprintfA(text, "waiting for the process of the test's desktop (process %lu) to answer",
              started.dwProcessId);
    steps.Enter("desktop", text);
    WaitForInputIdle(process.value, INFINITE);
    return true;
}

// Waits until a window can be made on the thread's desktop; each new reason why it could not
// be made is told to the runner, so that its report says why.
void WaitUntilTheDesktopAnswers(const StartSteps &steps)
{
    steps.Enter("window", "waiting for Wine to make the window of the test's desktop");
    bool desktopWindowSeen = false;
    DWORD lastError = ERROR_SUCCESS;
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_INVALID_WINDOW_HANDLE;
        SetLastError(ERROR_SUCCESS);
        if (GetDesktopWindow()) {
            if (!desktopWindowSeen)
                steps.Enter("window", "waiting for a window to stand on the test's desktop");
            desktopWindowSeen = true;
            HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
            if (probe) {
                DestroyWindow(probe);
                return;
            }
            error = GetLastError();
        }
        if (error != lastError) {
            char text[200];
            wsprintfA(text,
                      "waiting for a window to stand on the test's desktop (try %d failed: %s, "
                      "error %lu)",
                      attempt,
                      error == ERROR_INVALID_WINDOW_HANDLE ? "no desktop window" : "no window",
                      error);
            steps.Enter("window", text);
            lastError = error;
        }
        Sleep(200);
    }
}

// A job whose processes end when it is closed.
HANDLE CreateKillOnCloseJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// Starts the program suspended. On a loaded machine Wine now and then fails a start with an
// internal error before the program ran a single instruction; that start is made again, so
// that the test decides its outcome, not the start.
bool StartSuspended(std::wstring &command, STARTUPINFOW &startup, PROCESS_INFORMATION &started,
                    const StartSteps &steps)
{
    const int kStarts = 5;
    for (int start = 1;; ++start) {
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                           nullptr, &startup, &started))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || start == kStarts)
            return false;
        Say("wine-own-desktop: the start failed inside Wine (error 1359), starting again\r\n");
        steps.Enter("process", "creating the test program's process, again after error 1359");
        Sleep(1000 * start);
    }
}

// The file the test program proves its finished run in. Made empty here and held open, it
// goes when this process does, however that ends.
class RunProof
{
public:
    RunProof()
    {
        wchar_t folder[MAX_PATH] = {};
        const DWORD length = GetTempPathW(MAX_PATH, folder);
        if (length == 0 || length >= MAX_PATH)
            return;
        m_path = std::wstring(folder) + L"test-run-" + std::to_wstring(GetCurrentProcessId()) +
                 L".proof";
        m_file.value = CreateFileW(m_path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_file.value == INVALID_HANDLE_VALUE)
            m_file.value = nullptr;
    }

    // Names the file to the programs this process starts from now on.
    bool HandOut() const
    {
        return m_file.value && SetEnvironmentVariableW(TEST_RUN_PROOF_VARIABLE, m_path.c_str());
    }

    // Whether the program of that process id proved its run, and with which result.
    bool Read(DWORD processId, int &result) const
    {
        char text[64] = {};
        DWORD read = 0;
        if (SetFilePointer(m_file.value, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !ReadFile(m_file.value, text, sizeof(text) - 1, &read, nullptr))
            return false;
        unsigned long provedBy = 0;
        char end = 0;
        return std::sscanf(text, "%lu %d%c", &provedBy, &result, &end) == 3 && end == '\n' &&
               provedBy == processId;
    }

private:
    std::wstring m_path;
    Handle m_file;
};

// The outcome of a run: the program's exit code, unless it did not prove that its run
// finished; a run that finished and then ended badly keeps its exit code.
int Outcome(DWORD processId, DWORD exitCode, const RunProof &proof)
{
    int result = 0;
    if (!proof.Read(processId, result)) {
        char message[160];
        wsprintfA(message,
                  "wine-own-desktop: the test program ended without finishing its run "
                  "(exit code %lu)\r\n",
                  exitCode);
        Say(message);
        return kUnfinished;
    }
    return exitCode != 0 ? static_cast<int>(exitCode) : result;
}

int Run(const StartSteps &steps)
{
    std::wstring command = CommandAfterOwnName();
    if (command.empty())
        return Say("usage: wine-own-desktop <program> [arguments...]\r\n");

    const std::wstring name = L"test-" + std::to_wstring(GetCurrentProcessId());
    steps.Enter("desktop", "creating the test's desktop");
    Desktop desktop(CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    if (!desktop.value)
        return Fail("CreateDesktop");
    if (!SetThreadDesktop(desktop.value))
        return Fail("SetThreadDesktop");
    // Made here, the desktop's window neither costs the test time at its first window nor
    // takes the test's output with it.
    const std::wstring desktopPath = L"WinSta0\\" + name;
    if (!StartDesktopProcess(desktopPath, steps))
        return Fail("starting the process of the test's desktop");
    WaitUntilTheDesktopAnswers(steps);
    DesktopHost host;

    // Declared after the host, so that what the test left running goes before the host does.
    Handle job(CreateKillOnCloseJob());
    if (!job.value)
        return Fail("CreateJobObject");

    const RunProof proof;
    if (!proof.HandOut())
        return Fail("the file of the run's proof");

    std::wstring programDesktop = desktopPath;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.lpDesktop = &programDesktop[0];
    PROCESS_INFORMATION started = {};
    steps.Enter("process", "creating the test program's process");
    if (!StartSuspended(command, startup, started, steps))
        return Fail("CreateProcess");
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    if (!AssignProcessToJobObject(job.value, process.value)) {
        TerminateProcess(process.value, kNotStarted);
        return Fail("AssignProcessToJobObject");
    }
    char waiting[120];
    wsprintfA(waiting, "waiting for the test program (process %lu) to begin its tests",
              started.dwProcessId);
    // Told before the program runs: its main tells the next step.
    steps.Enter("program", waiting);
    ResumeThread(thread.value);

    WaitForSingleObject(process.value, INFINITE);
    DWORD exitCode = kNotStarted;
    GetExitCodeProcess(process.value, &exitCode);
    return Outcome(started.dwProcessId, exitCode, proof);
}

// With QUORVANE_TEST_HOLD_AFTER_END naming a file, this process writes that file once it has
// told its end and waits there, so that a test can end it between its end and its exit, as
// Wine's server does with a process whose exit takes longer than a second on a busy machine.
void HoldAfterTheEndForATest()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUORVANE_TEST_HOLD_AFTER_END", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const HANDLE held = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (held != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(held, "held", 4, &written, nullptr);
        CloseHandle(held);
    }
    const DWORD kLongestHoldMs = 600000; // beyond every bound of the test that holds it
    Sleep(kLongestHoldMs);
}

} // namespace

int wmain()
{
    const StartSteps steps;
    const int exitCode = Run(steps);
    char text[32];
    wsprintfA(text, "with exit code %d", exitCode);
    steps.Enter(TEST_START_ENDED_STEP, text);
    HoldAfterTheEndForATest();
    return exitCode;
}
