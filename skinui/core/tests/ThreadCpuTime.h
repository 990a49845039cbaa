#pragma once

#include <windows.h>

#include <chrono>
#include <limits>

namespace SkinUI {
namespace Testing {

// The CPU time in the kernel and user times the system reports, which count 100 ns.
inline std::chrono::milliseconds CpuTimeFrom(const FILETIME &kernel, const FILETIME &user)
{
    auto ticks = [](const FILETIME &time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::milliseconds((ticks(kernel) + ticks(user)) / 10000);
}

// The CPU time the calling thread has spent so far; the longest time there is when it cannot
// be read, so that a bound fails rather than holds. A speed bound measured with it holds on a
// busy machine too: the time the thread waits for a processor is not counted.
std::chrono::milliseconds ThreadCpuTime();

// The CPU time the calling thread spends on the work.
template <typename Work> std::chrono::milliseconds ThreadCpuTimeOf(Work &&work)
{
    const std::chrono::milliseconds start = ThreadCpuTime();
    work();
    const std::chrono::milliseconds end = ThreadCpuTime();
    if (start == std::chrono::milliseconds::max() || end == std::chrono::milliseconds::max())
        return std::chrono::milliseconds::max();
    return end - start;
}

// Wine counts CPU time in ticks of about 10 ms, charging a whole tick to the thread it finds
// running, and a busy machine makes the same work cost more (shared cores and caches): a bound
// on work that takes a tick or two lies this far above it, 25 ticks. The faults such bounds
// catch cost seconds.
constexpr std::chrono::milliseconds kCpuTimeSlack{250};

// How much CPU time a measurement of CpuTimePerRun takes at least: 20 ticks, so that a tick more
// or less is a twentieth of the figure.
constexpr std::chrono::milliseconds kMeasuredCpuTime{200};

// The CPU time, in milliseconds, that one run of the work takes on the calling thread: the work
// runs again and again until the runs together have taken kMeasuredCpuTime. Work that costs a
// fraction of a tick is measured as closely as work that costs many: for comparing the costs of
// two sizes of a task measured in the same run.
template <typename Work> double CpuTimePerRun(Work &&work)
{
    // A time that cannot be read makes every bound on it fail.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    const std::chrono::milliseconds start = ThreadCpuTime();
    if (start == std::chrono::milliseconds::max())
        return unknown;
    std::chrono::milliseconds now = start;
    long long runs = 0;
    do {
        work();
        ++runs;
        now = ThreadCpuTime();
    } while (now - start < kMeasuredCpuTime && now != std::chrono::milliseconds::max());
    if (now == std::chrono::milliseconds::max())
        return unknown;
    return static_cast<double>((now - start).count()) / static_cast<double>(runs);
}

} // namespace Testing
} // namespace SkinUI
