// Linked into every test executable: whatever a test starts (a helper program, an engine, a
// converter below an engine, an X server, a daemon in a session of its own) ends with the
// test, however the test ends: passed, failed, aborted by QtTest's watchdog, crashed, or killed
// by a time limit with SIGKILL, when no destructor and no handler of the test runs any more.
//
// Before main, the test marks its environment with a value of its own, which every process it
// starts inherits at any depth whatever session or group it moves to, and starts a guard
// outside its own process tree, session and group, so that a kill aimed at the test, its tree
// or its group leaves the guard alone. The guard waits on a pipe whose only writer is the test:
// the pipe breaks when the test ends, and the guard kills every process that carries the mark,
// again until none is left, then ends itself.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <initializer_list>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kMarkName[] = "QUORVANE_TEST_RUN";
// A process forking as fast as it can is outrun only after a few passes; the passes end once
// one finds nothing, and this many at most.
constexpr int kMostPasses = 200;

// Whether the environment that process pid started with holds the entry (one "NAME=value").
bool startedWith(const char *pid, const char *entry, size_t entryLength)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%s/environ", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    static char environment[1 << 20];
    size_t length = 0;
    for (ssize_t got = 1; got > 0 && length < sizeof(environment); length += size_t(got)) {
        got = ::read(fd, environment + length, sizeof(environment) - length);
        if (got < 0)
            got = 0;
    }
    ::close(fd);
    // Entries are separated by a zero byte: the entry matches at the start or after a zero.
    for (size_t at = 0; at + entryLength < length; ++at) {
        if ((at == 0 || environment[at - 1] == '\0') &&
            std::memcmp(environment + at, entry, entryLength) == 0 &&
            environment[at + entryLength] == '\0')
            return true;
    }
    return false;
}

// Held by a descriptor, the process cannot pass its id on to another between the look at its
// environment and the signal.
bool killIfMarked(const char *pid, const char *entry, size_t entryLength)
{
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int pidFd = int(::syscall(SYS_pidfd_open, std::atoi(pid), 0));
    if (pidFd >= 0) {
        const bool killed = startedWith(pid, entry, entryLength) &&
                            ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0;
        ::close(pidFd);
        return killed;
    }
#endif
    return startedWith(pid, entry, entryLength) && ::kill(std::atoi(pid), SIGKILL) == 0;
}

// Kills every marked process but the guard; the number killed.
int killMarked(const char *entry)
{
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return 0;
    const pid_t self = ::getpid();
    const size_t entryLength = std::strlen(entry);
    int killed = 0;
    while (const dirent *item = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        if (killIfMarked(item->d_name, entry, entryLength))
            ++killed;
    }
    ::closedir(proc);
    return killed;
}

[[noreturn]] void guard(int testEnded, const char *entry)
{
    // Nothing of the test's stays open here: ctest waits for the test's output to close.
    const int nullDevice = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(nullDevice, fd);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != testEnded)
            ::close(fd);
    }
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE})
        std::signal(number, SIG_IGN);
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(testEnded, &byte, 1); // nobody writes: it returns once the test has ended
    } while (got < 0 && errno == EINTR);
    for (int pass = 0; pass < kMostPasses && killMarked(entry) > 0; ++pass)
        ::usleep(10000);
    _exit(0);
}

bool startGuard()
{
    static char entry[128];
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::snprintf(entry, sizeof(entry), "%s=%d-%lld%09ld", kMarkName, int(::getpid()),
                  static_cast<long long>(now.tv_sec), now.tv_nsec);
    if (::putenv(entry) != 0)
        return false;
    int pipeEnds[2] = {-1, -1};
    // Only the test holds the writing end: it is closed in every program the test starts.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const pid_t first = ::fork();
    if (first == 0) {
        ::setsid();
        // The guard's parent ends at once: the guard is no process of the test's tree.
        if (::fork() == 0)
            guard(pipeEnds[0], entry);
        _exit(0);
    }
    ::close(pipeEnds[0]);
    while (first > 0 && ::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    return first > 0;
}

const bool guardStarted = startGuard();

} // namespace
