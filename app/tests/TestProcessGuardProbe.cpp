// A test program as the guard's test sees one: linked with TestProcessGuard.cpp as every Qt
// test is, it starts a helper in a session of its own, says the helper's process id on its
// output and then waits to be killed. The helper outlives it only if the guard fails: it runs
// for as long as the process named by the first argument (the guard's test) runs, so that it
// ends by itself once that test has gone, however the test ended.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const pid_t helper = ::fork();
    if (helper < 0)
        return 1;
    if (helper == 0) {
        ::setsid();
        ::execl("/bin/sh", "sh", "-c",
                "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done", "sh", argv[1],
                static_cast<char *>(nullptr));
        _exit(127);
    }
    std::printf("%d\n", int(helper));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
