#!/usr/bin/python3
"""The preparation of a screen check's Wine prefix (wine_x11_screen) against a step that
something outside kills with SIGKILL, as a busy machine may: killed once, the step is started
once more, the output says so and the prefix gets what the step sets; killed every time, the
check fails with a report that names the step and the signal.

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


class StepKiller(threading.Thread):
    """Kills with SIGKILL, as soon as it shows, each of the first `count` processes this
    process starts for `wine reg add`."""

    def __init__(self, count):
        super().__init__(daemon=True)
        self.count = count
        self.killed = []
        self.stopped = threading.Event()

    def run(self):
        while len(self.killed) < self.count and not self.stopped.is_set():
            for pid in self.reg_add_children():
                if pid not in self.killed and len(self.killed) < self.count:
                    os.kill(pid, signal.SIGKILL)
                    self.killed.append(pid)
            time.sleep(POLL_SECONDS)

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


def prepare_with_kills(env, face, kills):
    """Prepares the prefix with one substitute while the first `kills` reg add steps are
    killed; returns what it printed and the failure it raised, if any."""
    killer = StepKiller(kills)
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
    except Exception as error:  # noqa: BLE001 - the report names any failure of a step
        problems.append('%s: %s' % (type(error).__name__, error))
    finally:
        subprocess.run(['wineserver', '-k'], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if problems:
        print('check_screen_prefix_steps: %s' % '; '.join(problems), flush=True)
        sys.exit(1)
    print('check_screen_prefix_steps: a killed step is started once more, and a step killed '
          'every time names its signal')


if __name__ == '__main__':
    main()
