#!/usr/bin/python3
"""The preparation of a screen check's Wine prefix (wine_x11_screen) against a step that
something outside kills with SIGKILL, as a busy machine may: killed once, the step is started
once more, the output says so and the prefix gets what the step sets; killed every time, the
check fails with a report that names the step and the signal. A step that does not end names
what still runs in the prefix.

Arguments: a Wine prefix folder of this check's own."""

import contextlib
import io
import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'testsupport'))
import wine_x11_screen  # noqa: E402

POLL_SECONDS = 0.01
KEY = r'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
# A program that waits on its input for ever, and how long a step is let wait for it.
HELD = 'cmd.exe /c pause'
HUNG_STEP_SECONDS = 5


class StepKiller(threading.Thread):
    """Kills with SIGKILL, as soon as it shows, each of the first `count` processes this
    process starts for `wine reg add`, then calls `after`."""

    def __init__(self, count, after):
        super().__init__(daemon=True)
        self.count = count
        self.after = after
        self.killed = []
        self.stopped = threading.Event()

    def run(self):
        while len(self.killed) < self.count and not self.stopped.is_set():
            for pid in self.reg_add_children():
                if pid not in self.killed and len(self.killed) < self.count:
                    os.kill(pid, signal.SIGKILL)
                    self.killed.append(pid)
            time.sleep(POLL_SECONDS)
        self.after()

    @staticmethod
    def reg_add_children():
        me = os.getpid()
        found = []
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            try:
                with open('/proc/%s/stat' % entry) as stat:
                    parent = int(stat.read().rsplit(')', 1)[1].split()[1])
                with open('/proc/%s/cmdline' % entry, 'rb') as cmdline:
                    words = cmdline.read().split(b'\0')
            except (OSError, IndexError, ValueError):
                continue
            if parent == me and b'reg' in words and b'add' in words:
                found.append(int(entry))
        return found


def substitute_of(env, face):
    output = subprocess.run(['wine', 'reg', 'query', KEY, '/v', face], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=wine_x11_screen.WAIT_SECONDS)
    return output.stdout.decode('utf-8', 'replace')


def hold_session(env):
    """Starts a Wine program that waits on its input, and returns it once it runs in the
    prefix, Wine's session booted; None when it did not run within a step's wait."""
    held = subprocess.Popen(['wine', 'cmd', '/c', 'pause'], env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + wine_x11_screen.WAIT_SECONDS
    while not any(HELD in process for process in wine_x11_screen.prefix_processes(env)):
        if time.monotonic() > deadline or held.poll() is not None:
            release(held)
            return None
        time.sleep(0.2)
    return held


def release(held):
    """Ends the held program as its input ends, or kills it when it did not end in a step's
    wait."""
    held.stdin.close()
    try:
        held.wait(timeout=wine_x11_screen.WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        held.kill()
        held.wait()


def prepare_with_kills(env, face, kills):
    """Prepares the prefix with one substitute while the first `kills` reg add steps are
    killed; returns what it printed and the failure it raised, if any. The steps are killed
    in a running session of Wine's, held until the kills are done: the first program of a
    session boots it (wineboot --init), and when that program was killed, the boot still ran
    300 s later beside two more runs of the suite, which is no fault of the steps."""
    held = hold_session(env)
    if held is None:
        return '', "Wine's session could not be held"
    killer = StepKiller(kills, lambda: release(held))
    killer.start()
    printed = io.StringIO()
    failure = None
    try:
        with contextlib.redirect_stdout(printed):
            wine_x11_screen.prepare_prefix(env, {face: 'WenQuanYi Micro Hei'})
    except wine_x11_screen.ScreenFailure as error:
        failure = str(error)
    finally:
        killer.stopped.set()
        killer.join()
    if len(killer.killed) != kills:
        return printed.getvalue(), 'only %d of %d kills happened' % (len(killer.killed), kills)
    return printed.getvalue(), failure


def hung_step_failure(env):
    """Runs `wineserver -w` as a step, with a wait of a few seconds, while a Wine program is
    held in the prefix; returns what the step's failure said, or what went wrong instead."""
    held = hold_session(env)
    if held is None:
        return 'the held program never ran'
    wait = wine_x11_screen.WAIT_SECONDS
    try:
        wine_x11_screen.WAIT_SECONDS = HUNG_STEP_SECONDS
        wine_x11_screen.run_step('wineserver -w', ['wineserver', '-w'], env)
        return 'the step ended'
    except wine_x11_screen.ScreenFailure as error:
        return str(error)
    finally:
        wine_x11_screen.WAIT_SECONDS = wait
        release(held)


def main():
    env = wine_x11_screen.wine_environment(sys.argv[1])
    problems = []
    step = 'wine reg add (the substitute of %s)'
    try:
        # An empty run first, so that the killed steps below are those of reg add alone.
        wine_x11_screen.prepare_prefix(env, {})

        printed, failure = prepare_with_kills(env, 'KilledOnce', 1)
        expected = (step % 'KilledOnce') + \
            ' was ended by signal 9 (SIGKILL); starting it once more'
        if failure:
            problems.append('killed once: %s' % failure)
        if expected not in printed:
            problems.append('killed once: the output says %r, not %r' % (printed, expected))
        if 'WenQuanYi Micro Hei' not in substitute_of(env, 'KilledOnce'):
            problems.append('killed once: the substitute was not set by the second start')

        printed, failure = prepare_with_kills(env, 'KilledTwice', 2)
        expected = (step % 'KilledTwice') + \
            ' was ended by signal 9 (SIGKILL), started 2 times'
        if failure != expected:
            problems.append('killed twice: the failure says %r, not %r' % (failure, expected))

        failure = hung_step_failure(env)
        expected = 'wineserver -w did not end within %d seconds; still running in the prefix: ' \
            % HUNG_STEP_SECONDS
        if not failure.startswith(expected) or HELD not in failure:
            problems.append('a step that did not end: the failure says %r, not %r and the '
                            'held %r' % (failure, expected, HELD))
    except Exception as error:  # noqa: BLE001 - the report names any failure of a step
        problems.append('%s: %s' % (type(error).__name__, error))
    finally:
        subprocess.run(['wineserver', '-k'], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if problems:
        print('check_screen_prefix_steps: %s' % '; '.join(problems), flush=True)
        sys.exit(1)
    print('check_screen_prefix_steps: a killed step is started once more, a step killed '
          'every time names its signal, and a step that does not end names what still runs')


if __name__ == '__main__':
    main()
