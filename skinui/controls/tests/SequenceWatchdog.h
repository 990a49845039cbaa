#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SkinUI {
namespace Testing {

// The steps of the sequence that runs, as the sequence notes them and as a report made from
// another thread (a hang) or from a crash reads them.
class SequenceLog
{
public:
    SequenceLog();
    SequenceLog(const SequenceLog &) = delete;
    SequenceLog &operator=(const SequenceLog &) = delete;
    ~SequenceLog();

    void Add(const std::string &line);
    std::vector<std::string> Lines() const;
    // Writes the lines to a file handle without taking memory or the C library's locks: a
    // thread that ended under them may hold them for ever.
    void WriteTo(HANDLE file) const;

private:
    mutable CRITICAL_SECTION m_lock;
    std::vector<std::string> m_lines;
};

// Ends the program when one sequence runs longer than the bound, or when the thread that runs
// the sequences ends under it (Wine ends a thread whose stack overflows, and the program would
// wait for ever), after printing the seed and the steps, so that the sequence fails with what
// reproduces it well before the test framework's own time limit ends the program silently.
// Made by the thread it watches.
class SequenceWatchdog
{
public:
    explicit SequenceWatchdog(DWORD boundMs);
    SequenceWatchdog(const SequenceWatchdog &) = delete;
    SequenceWatchdog &operator=(const SequenceWatchdog &) = delete;
    ~SequenceWatchdog();

    // A sequence starts: its time runs from now.
    void Start(uint32_t seed, const SequenceLog *log);
    // The sequence is over: nothing is watched until the next Start.
    void Stop();
    // Writes more of what is known of the thread to the report (taking no memory and no
    // lock, as the report does).
    void SetMoreReport(void (*write)(HANDLE file)) { m_moreReport = write; }

private:
    static DWORD WINAPI Watch(void *self);
    void ReportAndEnd(const char *what, uint32_t seed, const SequenceLog *log);

    DWORD m_boundMs;
    HANDLE m_wake;
    HANDLE m_watched;
    HANDLE m_thread;
    CRITICAL_SECTION m_lock;
    bool m_running = false;
    bool m_ending = false;
    uint32_t m_seed = 0;
    const SequenceLog *m_log = nullptr;
    void (*m_moreReport)(HANDLE file) = nullptr;
    ULONGLONG m_startedMs = 0;
};

} // namespace Testing
} // namespace SkinUI
