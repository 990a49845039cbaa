#!/usr/bin/env python3
"""Runs a Windows test under Wine, watches its start and says why a run failed when the test
program could not tell: a start that failed or hung before the program ran its tests, or a
program that something outside ended.

usage: wine-start-watch.py --bound <seconds> <program> -- <command...>

The command (wine wine-own-desktop.exe <program> ...) tells each step of the start in a file
named by QUORVANE_TEST_START_STEPS (scripts/test-start-steps.h); the program's main tells when
its tests begin. A step (Wine's start, the desktop, its window, the program's process, the
program's start) that lasts longer than the bound is a hang: the start is ended and
reported with what it waited for. A start that failed or hung before any test ran is made once
more, and the output says so. This process adopts the processes Wine starts (they leave their
parents at once), so that it learns which signal ended the test program or wine-own-desktop.

The test runs in this process's group, which run-in-own-group.sh ends with the test.
"""
import ctypes
import os
import shutil
import signal
import sys
import tempfile
import time

# The last step of a start, told by the test program's main (TEST_START_TESTS_STEP), and the
# line wine-own-desktop writes as it returns (TEST_START_ENDED_STEP): a runner that ended
# without it was ended from outside, or crashed.
TESTS_STEP = "tests"
ENDED_STEP = "ended"
# Exit code of wine-own-desktop for a test it could not start, and of this runner for a test
# whose every start failed.
NOT_STARTED = 125
STARTS = 2
POLL_SECONDS = 0.05
# How long a process killed with SIGKILL may take to go, and the program's process to be seen
# after wine-own-desktop, which waits for it, has ended; safety nets far above those moments.
LEFTOVERS_SECONDS = 30
PR_SET_CHILD_SUBREAPER = 36


def say(text):
    sys.stderr.write("wine-run: %s\n" % text)
    sys.stderr.flush()


def signal_name(number):
    try:
        return "%d (%s)" % (number, signal.Signals(number).name)
    except ValueError:
        return str(number)


class Ended:
    """A process of the test's tree that has ended: its name as the system knew it, when it
    started, and how it ended."""

    def __init__(self, pid, name, started, code, status):
        self.pid = pid
        self.name = name
        self.started = started
        self.signal = status if code in (os.CLD_KILLED, os.CLD_DUMPED) else None
        self.exit_code = status if code == os.CLD_EXITED else None

    def how(self):
        if self.signal is not None:
            return "was ended by signal %s" % signal_name(self.signal)
        return "exited with code %d" % self.exit_code


def name_and_start_of(pid):
    """The process's name and start time from /proc, which keeps them until it is reaped."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            text = stat.read()
    except OSError:
        return "", 0
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, int(fields[19])


def reap(ended):
    """Collects every child that has ended, its own and those it adopted."""
    while True:
        try:
            info = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        except ChildProcessError:
            return
        if info is None:
            return
        name, started = name_and_start_of(info.si_pid)
        os.waitid(os.P_PID, info.si_pid, os.WEXITED)
        ended[info.si_pid] = Ended(info.si_pid, name, started, info.si_code, info.si_status)


def read_lines(path):
    """Every line wine-own-desktop and the program wrote, each as (step, text)."""
    try:
        with open(path, "rb") as steps:
            lines = steps.read().decode("utf-8", "replace").splitlines()
    except OSError:
        return []
    return [tuple((line.split(" ", 1) + [""])[:2]) for line in lines if line]


def read_steps(path):
    """The start's steps so far, each as (step, what it waits for)."""
    return [line for line in read_lines(path) if line[0] != ENDED_STEP]


def ended_of_its_own(path):
    """Whether wine-own-desktop reached its own end."""
    return any(step == ENDED_STEP for step, _ in read_lines(path))


def told_exit_code(path):
    """The exit code wine-own-desktop told as it reached its end ("with exit code N"), or
    None."""
    for step, text in read_lines(path):
        words = text.split()
        if step == ENDED_STEP and len(words) == 4 and words[-1].lstrip("-").isdigit():
            return int(words[-1])
    return None


def end_the_rest():
    """Ends every process of the test's tree but this one: its children and those it adopted,
    and, when it leads the test's group (as run-in-own-group.sh makes it), the group's."""
    me = os.getpid()
    leads_group = os.getpgrp() == me
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == me:
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                text = stat.read()
        except OSError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        parent, group = int(fields[1]), int(fields[2])
        if parent == me or (leads_group and group == me):
            try:
                os.kill(int(entry), signal.SIGKILL)
            except OSError:
                pass


def has_children():
    """Whether any child is left, running or ended."""
    try:
        os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        return True
    except ChildProcessError:
        return False


def end_and_reap_the_rest():
    """Ends what is left of a start and waits until it has gone, so that the next start's
    records hold only its own processes."""
    end_the_rest()
    gone = time.monotonic() + LEFTOVERS_SECONDS
    while has_children() and time.monotonic() < gone:
        time.sleep(POLL_SECONDS)
        reap({})


class Start:
    """One start of the test: the command, watched to its end."""

    def __init__(self, command, program, steps_path, bound_seconds):
        """Raises OSError when the command could not be started."""
        self.program = program
        self.steps_path = steps_path
        self.bound_seconds = bound_seconds
        self.ended = {}
        self.hung = None
        open(steps_path, "wb").close()
        self.pid = os.posix_spawnp(command[0], command, os.environ)
        self.began = time.monotonic()
        self.began_ticks = name_and_start_of(self.pid)[1]

    def run(self):
        # The bound is on a step: the lines within one (a desktop that refuses windows for
        # changing reasons) do not extend it.
        step = None
        step_began = self.began
        while self.pid not in self.ended:
            time.sleep(POLL_SECONDS)
            reap(self.ended)
            steps = read_steps(self.steps_path)
            if steps and steps[-1][0] != step:
                step = steps[-1][0]
                step_began = time.monotonic()
            if self.tests_began(steps) or self.pid in self.ended:
                continue
            if time.monotonic() - step_began > self.bound_seconds:
                self.hung = self.waiting_for(steps)
                say("the start hung: after %d s still %s; ending it" %
                    (self.bound_seconds, self.hung))
                end_the_rest()
                while self.pid not in self.ended:
                    time.sleep(POLL_SECONDS)
                    reap(self.ended)
        runner = self.ended[self.pid]
        if runner.exit_code != 0 and read_steps(self.steps_path):
            self.wait_for_the_program()
        return runner

    def wait_for_the_program(self):
        """Waits a moment for the program's process to be reaped: Wine tells wine-own-desktop
        that the program has ended as its last thread goes, before its process has."""
        gone = time.monotonic() + LEFTOVERS_SECONDS
        steps = read_steps(self.steps_path)
        if not any(step in ("program", TESTS_STEP) for step, _ in steps):
            return
        reap(self.ended)
        while self.program is not None and self.program_process(self.program) is None and \
                has_children() and time.monotonic() < gone:
            time.sleep(POLL_SECONDS)
            reap(self.ended)

    @staticmethod
    def tests_began(steps):
        return any(step == TESTS_STEP for step, _ in steps)

    @staticmethod
    def waiting_for(steps):
        if not steps:
            return "waiting for Wine to start wine-own-desktop"
        return steps[-1][1]

    def program_process(self, program):
        """The test program's process once it has ended: the first of its name this start
        made (the system keeps 15 characters of a name)."""
        name = program.replace("\\", "/").rsplit("/", 1)[-1][:15]
        mine = [e for pid, e in self.ended.items()
                if e.name == name and pid != self.pid and e.started >= self.began_ticks]
        return min(mine, key=lambda e: (e.started, e.pid)) if mine else None


def explain(start, runner):
    """Says why the run failed when the test program could not; whether it failed before the
    program ran a test."""
    steps = read_steps(start.steps_path)
    began = Start.tests_began(steps)
    ended = start.program_process(start.program)
    if start.hung:
        return True
    during = "while the tests ran" if began else "while " + Start.waiting_for(steps)
    if runner.signal is not None:
        say("wine-own-desktop (process %d) was ended by signal %s %s" %
            (runner.pid, signal_name(runner.signal), during))
    elif not steps:
        say("Wine did not start wine-own-desktop: wine exited with code %d" % runner.exit_code)
    elif not ended_of_its_own(start.steps_path):
        # A Windows program that ends another (TerminateProcess) leaves no signal, and an id
        # that Wine gave to a new process may be ended by a test that still knew it as its own.
        say("wine-own-desktop (process %d) was ended from outside, or crashed, %s: it exited "
            "with code %d without reaching its end" % (runner.pid, during, runner.exit_code))
    elif not began and runner.exit_code == NOT_STARTED:
        say("the start failed while %s" % Start.waiting_for(steps))
    if ended is not None and ended.signal is not None:
        say("the test program's process (%d, %s) %s%s" %
            (ended.pid, ended.name, ended.how(), "" if began else " before its tests began"))
    elif not began and steps and steps[-1][0] == "program":
        say("the test program ended before its tests began (%s)" %
            (ended.how() if ended else "its process was not seen"))
    return not began


def late_kill(runner, steps_path):
    """A wine-own-desktop that a signal ended after it had told its end and exit code (Wine's
    server kills a process whose exit takes more than a second, as on a busy machine) ended
    the run with that code: the run is as it told, and the output says so."""
    told = told_exit_code(steps_path)
    if runner.signal is None or told is None:
        return
    say("wine-own-desktop (process %d) was ended by signal %s after it had reached its end "
        "with exit code %d; the run ends with that code" %
        (runner.pid, signal_name(runner.signal), told))
    runner.signal = None
    runner.exit_code = told


def main():
    separator = sys.argv.index("--")
    bound = int(sys.argv[sys.argv.index("--bound") + 1])
    program = sys.argv[separator - 1]
    command = sys.argv[separator + 1:]
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        say("could not adopt the test's processes (error %d)" % ctypes.get_errno())
    folder = tempfile.mkdtemp(prefix="wine-start-")

    def end_by(number, _frame):
        shutil.rmtree(folder, ignore_errors=True)
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, end_by)
    steps_path = os.path.join(folder, "steps")
    os.environ["QUORVANE_TEST_START_STEPS"] = "Z:" + steps_path.replace("/", "\\")
    try:
        for attempt in range(1, STARTS + 1):
            try:
                start = Start(command, program, steps_path, bound)
            except OSError as error:
                # A busy machine may refuse a new process for a moment (EAGAIN).
                say("could not start %s: %s" % (command[0], error))
                start = None
            if start is not None:
                runner = start.run()
                late_kill(runner, steps_path)
                if runner.exit_code == 0:
                    return 0
                if not explain(start, runner):
                    return runner.exit_code if runner.exit_code is not None else \
                        128 + runner.signal
            if attempt == STARTS:
                say("the test failed: it was started %d times and its program ran no test" %
                    STARTS)
                return NOT_STARTED
            # Wine's own error messages name what failed in its start (a DLL that could not
            # be loaded, a status); they are off for the tests' output otherwise.
            os.environ["WINEDEBUG"] = "-all,err+all"
            say("starting the test again, with Wine's error messages on")
            end_and_reap_the_rest()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
