#include "EngineReaper.h"

#include "LeftoverRemoval.h"
#include "ProcessFamily.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace EngineReaper {
namespace {

using Clock = std::chrono::steady_clock;

// How often the engines that are ending are looked at, and how often the process table is
// read again while they live, so that what they start meanwhile is not missed.
constexpr std::chrono::milliseconds kLookInterval{10};
constexpr std::chrono::milliseconds kRescanInterval{250};
// Beyond the grace, how long quitting waits for killed engines to be reaped. A killed engine
// is gone within milliseconds on an idle machine, but at the lowest priority on a machine many
// times busier than its processors its teardown takes seconds; the window is closed by then, so
// the wait costs the user nothing, while giving up would leave the engine's files until the
// next start.
constexpr std::chrono::milliseconds kReapAllowance{10000};

// The priority of an engine that is being ended: the lowest.
constexpr int kEndingNice = 19;

std::atomic<std::chrono::milliseconds::rep> graceMs{kGrace.count()};

struct Ending
{
    pid_t engine = -1; // -1: reaped already, only its leftovers are left
    std::vector<QByteArray> leftovers;
    Clock::time_point deadline;                // set once it has been asked to end
    std::vector<ProcessFamily::Member> family; // what ran below the engine
    bool asked = false;
    bool killed = false;
    bool readSinceKill = false; // the process table, since everything known was killed
};

enum class EngineState
{
    Running,
    Ended, // and not reaped yet
    Gone   // reaped by someone else: its id may have passed on
};

EngineState engineState(pid_t pid)
{
    siginfo_t info = {};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return EngineState::Gone;
    return info.si_pid == pid ? EngineState::Ended : EngineState::Running;
}

void reap(pid_t pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void removeLeftovers(const std::vector<QByteArray> &leftovers)
{
    for (const QByteArray &path : leftovers)
        removeLeftover(path);
}

bool knows(const Ending &ending, const ProcessFamily::Member &member)
{
    return std::any_of(ending.family.begin(), ending.family.end(), [&](auto &known) {
        return known.pid == member.pid && known.startTime == member.startTime;
    });
}

// Takes in what ran below the engine while it lives, and, also once it has ended, what runs
// below the members still running and in the sessions and groups that members made (a
// daemon left behind by a member that ended). True when the table held members not known
// before.
bool addFamily(Ending &ending, EngineState state, const ProcessFamily::Table &table)
{
    std::vector<ProcessFamily::Member> found;
    if (state == EngineState::Running)
        found = table.descendantsOf(ending.engine);
    bool added = false;
    for (size_t next = 0;; ++next) {
        for (const ProcessFamily::Member &member : found) {
            if (!knows(ending, member)) {
                ending.family.push_back(member);
                added = true;
            }
        }
        found.clear();
        if (next == ending.family.size())
            return added;
        const ProcessFamily::Member &member = ending.family[next];
        found = table.ledBy(member);
        if (table.runs(member)) {
            const std::vector<ProcessFamily::Member> below = table.descendantsOf(member.pid);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
}

void signalAll(Ending &ending, int signal, EngineState state)
{
    // The engine is not reaped before this, so its group id cannot have passed on.
    if (state != EngineState::Gone)
        ::kill(-ending.engine, signal);
    for (const ProcessFamily::Member &member : ending.family)
        ProcessFamily::signal(member, signal);
}

class Reaper
{
public:
    static Reaper &instance()
    {
        // Never torn down, so that it outlives every caller.
        static Reaper *reaper = new Reaper;
        return *reaper;
    }

    void add(pid_t engine, std::vector<QByteArray> leftovers)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Ending ending;
            ending.engine = engine;
            ending.leftovers = std::move(leftovers);
            m_handedOver.push_back(std::move(ending));
            ++m_count;
        }
        m_changed.notify_all();
    }

    void finish(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const Clock::time_point killAt = Clock::now() + limit;
        m_killBy = std::min(m_killBy, killAt);
        m_changed.notify_all();
        m_changed.wait_until(lock, killAt + kReapAllowance, [this] { return m_count == 0; });
        m_killBy = Clock::time_point::max(); // those left have been killed
    }

    int count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    Reaper()
    {
        std::thread([this] { serve(); }).detach();
    }

    void serve()
    {
        std::vector<Ending> endings;
        Clock::time_point nextScan;
        for (;;) {
            Clock::time_point killBy;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (endings.empty())
                    m_changed.wait(lock, [this] { return !m_handedOver.empty(); });
                else
                    m_changed.wait_for(lock, kLookInterval);
                for (Ending &ending : m_handedOver)
                    endings.push_back(std::move(ending));
                m_handedOver.clear();
                killBy = m_killBy;
            }
            // One reading of the process table serves every engine; it is made without the
            // lock, so that a stop never waits for it.
            const Clock::time_point now = Clock::now();
            // Leftovers of engines reaped already need no reading. An engine that was killed
            // needs one more, to find what its members made as they ended.
            const bool newcomers =
                std::any_of(endings.begin(), endings.end(), [](const Ending &ending) {
                    return ending.engine > 0 &&
                           (!ending.asked || (ending.killed && !ending.readSinceKill));
                });
            const bool engines =
                std::any_of(endings.begin(), endings.end(),
                            [](const Ending &ending) { return ending.engine > 0; });
            ProcessFamily::Table table;
            const bool scanned = engines && (newcomers || now >= nextScan);
            if (scanned) {
                table = ProcessFamily::Table::read();
                nextScan = now + kRescanInterval;
            }
            const size_t before = endings.size();
            endings.erase(std::remove_if(endings.begin(), endings.end(),
                                         [&](Ending &ending) {
                                             return look(ending, killBy,
                                                         scanned ? &table : nullptr);
                                         }),
                          endings.end());
            if (endings.size() != before) {
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_count -= int(before - endings.size());
                }
                m_changed.notify_all();
            }
        }
    }

    // True once the engine has ended, been reaped, and its leftovers removed. table: the
    // process table as it is now, when it was read.
    static bool look(Ending &ending, Clock::time_point killBy, const ProcessFamily::Table *table)
    {
        if (ending.engine <= 0) {
            removeLeftovers(ending.leftovers);
            return true;
        }
        const EngineState state = engineState(ending.engine);
        const bool ended = state != EngineState::Running;
        // Also what a converter started meanwhile.
        const bool grew = table && addFamily(ending, state, *table);
        if (ending.killed && table) {
            if (grew)
                signalAll(ending, SIGKILL, state);
            ending.readSinceKill = !grew; // those just killed may have made more meanwhile
        }
        if (!ending.asked) {
            ending.asked = true;
            ending.deadline = Clock::now() + std::chrono::milliseconds(graceMs.load());
            // Its clean-up runs behind the window: many engines ended at once would otherwise
            // take the window's share of the processors.
            if (state != EngineState::Gone)
                ::setpriority(PRIO_PGRP, id_t(ending.engine), kEndingNice);
            signalAll(ending, SIGTERM, state);
        }
        const Clock::time_point now = Clock::now();
        if (!ending.killed && (ended || now >= ending.deadline || now >= killBy)) {
            // An engine that ended on its own leaves nothing behind either.
            signalAll(ending, SIGKILL, state);
            ending.killed = true;
        }
        // Done once a reading made after everything known was killed found nothing new.
        if (!ended || !ending.killed || !ending.readSinceKill)
            return false;
        if (state == EngineState::Ended)
            reap(ending.engine);
        removeLeftovers(ending.leftovers);
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Ending> m_handedOver;
    int m_count = 0;
    Clock::time_point m_killBy = Clock::time_point::max();
};

} // namespace

void start()
{
    Reaper::instance();
}

void setGrace(std::chrono::milliseconds grace)
{
    graceMs = grace.count();
}

void end(pid_t engine, std::vector<QByteArray> leftovers)
{
    Reaper::instance().add(engine, std::move(leftovers));
}

void remove(std::vector<QByteArray> leftovers)
{
    if (!leftovers.empty())
        Reaper::instance().add(-1, std::move(leftovers));
}

void finish(std::chrono::milliseconds limit)
{
    Reaper::instance().finish(limit);
}

int ending()
{
    return Reaper::instance().count();
}

} // namespace EngineReaper
