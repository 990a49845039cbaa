#include "SequenceWatchdog.h"

#include <cstdio>
#include <cstring>

namespace SkinUI {
namespace Testing {

// The exit code of a program the watchdog ended.
const UINT kHangExitCode = 124;

SequenceLog::SequenceLog()
{
    InitializeCriticalSection(&m_lock);
}

SequenceLog::~SequenceLog()
{
    DeleteCriticalSection(&m_lock);
}

void SequenceLog::Add(const std::string &line)
{
    EnterCriticalSection(&m_lock);
    m_lines.push_back(line);
    LeaveCriticalSection(&m_lock);
}

std::vector<std::string> SequenceLog::Lines() const
{
    EnterCriticalSection(&m_lock);
    std::vector<std::string> lines = m_lines;
    LeaveCriticalSection(&m_lock);
    return lines;
}

// The lock is taken if it comes within a second; else the thread that holds it is gone or
// stuck, and the lines are read as they are.
void SequenceLog::WriteTo(HANDLE file) const
{
    bool locked = false;
    for (int i = 0; i < 100 && !(locked = TryEnterCriticalSection(&m_lock)); ++i)
        Sleep(10);
    DWORD written = 0;
    for (const std::string &line : m_lines) {
        WriteFile(file, "  ", 2, &written, nullptr);
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        WriteFile(file, "\n", 1, &written, nullptr);
    }
    if (locked)
        LeaveCriticalSection(&m_lock);
}

namespace {

void WriteText(HANDLE file, const char *text)
{
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

} // namespace

SequenceWatchdog::SequenceWatchdog(DWORD boundMs)
    : m_boundMs(boundMs), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_watched(nullptr)
{
    InitializeCriticalSection(&m_lock);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_watched,
                    SYNCHRONIZE, FALSE, 0);
    m_thread = CreateThread(nullptr, 0, &SequenceWatchdog::Watch, this, 0, nullptr);
}

SequenceWatchdog::~SequenceWatchdog()
{
    EnterCriticalSection(&m_lock);
    m_ending = true;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_wake);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    CloseHandle(m_watched);
    CloseHandle(m_wake);
    DeleteCriticalSection(&m_lock);
}

void SequenceWatchdog::Start(uint32_t seed, const SequenceLog *log)
{
    EnterCriticalSection(&m_lock);
    m_running = true;
    m_seed = seed;
    m_log = log;
    m_startedMs = GetTickCount64();
    LeaveCriticalSection(&m_lock);
}

void SequenceWatchdog::Stop()
{
    EnterCriticalSection(&m_lock);
    m_running = false;
    m_log = nullptr;
    LeaveCriticalSection(&m_lock);
}

DWORD WINAPI SequenceWatchdog::Watch(void *self)
{
    auto &watchdog = *static_cast<SequenceWatchdog *>(self);
    // Looked at a few times within the bound: a hang is ended at most a fifth of it late.
    const DWORD period = watchdog.m_boundMs / 5 + 1;
    const HANDLE wakes[] = {watchdog.m_wake, watchdog.m_watched};
    for (;;) {
        const bool ended = WaitForMultipleObjects(2, wakes, FALSE, period) == WAIT_OBJECT_0 + 1;
        EnterCriticalSection(&watchdog.m_lock);
        if (watchdog.m_ending) {
            LeaveCriticalSection(&watchdog.m_lock);
            return 0;
        }
        const ULONGLONG ranMs = GetTickCount64() - watchdog.m_startedMs;
        const bool hung = watchdog.m_running && ranMs > watchdog.m_boundMs;
        const uint32_t seed = watchdog.m_seed;
        const SequenceLog *log = watchdog.m_log;
        LeaveCriticalSection(&watchdog.m_lock);
        if (ended) {
            watchdog.ReportAndEnd(
                "the thread that ran the sequence ended under it (a stack overflow "
                "ends a thread under Wine)",
                seed, log);
        } else if (hung) {
            char what[128];
            std::snprintf(what, sizeof(what), "the sequence ran %llu ms, past its bound of %lu ms",
                          static_cast<unsigned long long>(ranMs),
                          static_cast<unsigned long>(watchdog.m_boundMs));
            watchdog.ReportAndEnd(what, seed, log);
        }
    }
}

// The hung or ended thread holds whatever it held (the C library's stream locks, the heap's):
// the report takes no memory and writes straight to the process's handles, and the process is
// ended without running anything of that thread.
void SequenceWatchdog::ReportAndEnd(const char *what, uint32_t seed, const SequenceLog *log)
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    char line[512];
    std::snprintf(line, sizeof(line), "\nHANG in seed %u: %s\nsteps of the sequence:\n", seed,
                  what);
    WriteText(error, line);
    if (log)
        log->WriteTo(error);
    if (m_moreReport)
        m_moreReport(error);
    std::snprintf(line, sizeof(line),
                  "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds=%u:1\n", seed);
    WriteText(error, line);
    std::snprintf(line, sizeof(line), "HANG in seed %u\n", seed);
    WriteText(GetStdHandle(STD_OUTPUT_HANDLE), line);
    TerminateProcess(GetCurrentProcess(), kHangExitCode);
}

} // namespace Testing
} // namespace SkinUI
