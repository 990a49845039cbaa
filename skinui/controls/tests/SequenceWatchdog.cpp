#include "SequenceWatchdog.h"

#include <cstdio>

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
            const std::string what = "the sequence ran " + std::to_string(ranMs) +
                                     " ms, past its bound of " +
                                     std::to_string(watchdog.m_boundMs) + " ms";
            watchdog.ReportAndEnd(what.c_str(), seed, log);
        }
    }
}

// The hung thread holds whatever it held: only this thread's own output is used, and the
// process is ended without running anything of the hung one.
void SequenceWatchdog::ReportAndEnd(const char *what, uint32_t seed, const SequenceLog *log)
{
    std::fprintf(stderr, "\nHANG in seed %u: %s\n", seed, what);
    std::fprintf(stderr, "steps of the sequence:\n");
    if (log)
        for (const std::string &line : log->Lines())
            std::fprintf(stderr, "  %s\n", line.c_str());
    std::fprintf(stderr, "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds=%u:1\n",
                 seed);
    std::fflush(stderr);
    std::printf("HANG in seed %u\n", seed);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), kHangExitCode);
}

} // namespace Testing
} // namespace SkinUI
