#!/usr/bin/env bash
# The runner of the Windows tests (wine-run) against starts that fail or hang before the test
# program has run a test, each provoked on purpose: Wine's start failing, the desktop refused,
# the test program's process not created, the program killed at its start, the program's start
# hanging. Each run fails with a report that names its cause, after a second start that the
# output tells of; a hung start ends within its bound, far below ctest's limit; nothing of a run
# is left once it has ended. A desktop that never answers is reported as a hang and the second
# start goes on; one that answers late, as on a busy machine, only delays the start.
# Arguments: the runner, the probe test program.
set -uo pipefail
source "$(dirname "$0")/wine-run-probe-setup.sh"

# The bound of a step of the start in these runs, the runner's own: far above what a step of a
# start that goes on takes on a loaded machine, so that only the provoked hang reaches it (60 s
# was reached by a desktop slowed on purpose, beside two more runs of the suite at a load of 70).
kStartBoundSeconds=120
# A hung start is started twice; its report comes within both bounds and a safety net for the
# rest of the two starts, far below ctest's limit of this test. The rest is Wine's start and
# end of two runs: beside two more runs of the suite and a build (a load of 57 on 8 cores) it
# took 129 s, past a net of 90 s.
kReportWithinSeconds=$((2 * kStartBoundSeconds + 300))
# Longer than Wine waits for the process of a desktop it starts (10 s).
kSlowDesktopSeconds=15

z_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

# The process group of a runner's test: that of the runner's child that leads a group (wine-run's
# own helpers do not); nothing once the runner has ended.
group_of() {
    local runner=$1 started=$SECONDS group=""
    while [ -z "$group" ] && kill -0 "$runner" 2>/dev/null &&
        [ $((SECONDS - started)) -lt "$kBoundSeconds" ]; do
        group=$(ps -e -o pid= -o ppid= -o pgid= |
            awk -v runner="$runner" '$2 == runner && $1 == $3 { print $1; exit }')
        [ -n "$group" ] || sleep 0.05
    done
    printf '%s' "$group"
}

# Whether the runner said anything of a run's start: a wine-own-desktop killed after its end,
# as a busy machine's Wine does, is told of too, but the run keeps its outcome.
runner_stepped_in() {
    grep "^wine-run:" "$1" | grep -qv "after it had reached its end with exit code"
}

# Whether a process of the group runs; one ended but not yet reaped runs no more.
group_runs() {
    ps -e -o pgid= -o stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 }
        END { exit !found }'
}

# Starts a run in the background: case name, the program, then variables for the runner.
start_case() {
    local name=$1 program=$2
    shift 2
    echo "$SECONDS" >"$work/$name.started"
    env "$@" QUORVANE_WINE_START_BOUND_SECONDS="$kStartBoundSeconds" \
        "$wine_run" "$program" --gtest_filter=Probe.Passes >"$work/$name.out" 2>&1 &
    runners+=("$!")
    echo "$!" >"$work/$name.runner"
    group_of "$!" >"$work/$name.group"
}

# Whether the case's run has not ended yet.
case_runs() {
    kill -0 "$(cat "$work/$1.runner")" 2>/dev/null
}

# Ends twice (once for each start) what the probe's hold file shows holding at its start.
kill_program_at_its_start() {
    local name=$1 hold_file=$2 group pids
    group=$(cat "$work/$name.group")
    for start in 1 2; do
        until [ -s "$hold_file" ] || ! case_runs "$name"; do
            sleep 0.1
        done
        pids=$(pgrep -g "$group" -x "$(basename "$probe" | cut -c1-15)")
        rm -f "$hold_file"
        [ -z "$pids" ] || kill -KILL $pids
    done
}

# Stops the process of the test's desktop as soon as it shows, on the first start: a desktop
# that never answers. Wine names the process long before it can answer, but the stop comes from
# outside and may come late, or so early that Wine's start of the process waits for it.
stop_the_desktop() {
    local name=$1 group pids=""
    group=$(cat "$work/$name.group")
    while [ -z "$pids" ] && case_runs "$name"; do
        pids=$(pgrep -g "$group" -x explorer.exe)
        [ -n "$pids" ] || sleep 0.01
    done
    [ -z "$pids" ] || kill -STOP $pids
}

# Holds the process of the test's desktop stopped for longer than Wine itself waits for it.
slow_the_desktop() {
    local name=$1 group pids=""
    group=$(cat "$work/$name.group")
    while [ -z "$pids" ] && case_runs "$name"; do
        pids=$(pgrep -g "$group" -x explorer.exe)
        [ -n "$pids" ] || sleep 0.01
    done
    [ -n "$pids" ] || return
    kill -STOP $pids
    sleep "$kSlowDesktopSeconds"
    kill -CONT $pids
}

echo "not a program" >"$work/not-a-program.exe"
# A path that holds what the runner's own scripts need, but no Wine.
mkdir "$work/no-wine"
for tool in bash setpriv tr; do
    ln -s "$(command -v "$tool")" "$work/no-wine/$tool"
done
# A Wine that never starts anything.
mkdir "$work/hung-wine"
printf '#!/bin/sh\nexec sleep %d\n' "$kBoundSeconds" >"$work/hung-wine/wine"
chmod +x "$work/hung-wine/wine"
hold_killed="$work/held-then-killed"
hold_hung="$work/held-for-ever"

start_case no-wine "$probe" PATH="$work/no-wine"
start_case wine-hangs "$probe" PATH="$work/hung-wine:$PATH"
start_case wine-start "$probe" WINEDLLOVERRIDES=msvcrt=d
start_case desktop-refused "$probe" WINEDLLOVERRIDES=explorer.exe=d
start_case desktop-silent "$probe"
stop_the_desktop desktop-silent &
helpers=("$!")
start_case desktop-slow "$probe"
slow_the_desktop desktop-slow &
helpers+=("$!")
start_case no-process "$work/not-a-program.exe"
start_case killed-at-start "$probe" PROBE_HOLD_AT_START="$(z_path "$hold_killed")"
start_case runner-ended "$probe" PROBE_END_RUNNER_AT_START=1
start_case start-hangs "$probe" PROBE_HOLD_AT_START="$(z_path "$hold_hung")"

kill_program_at_its_start killed-at-start "$hold_killed" &
helpers+=("$!")

# What the output of each case must say, one pattern a line (extended regular expressions),
# and the status it ends with.
declare -A expected
declare -A expected_status
expected[no-wine]='could not start wine: .*No such file or directory'
expected[wine-hangs]="the start hung: after $kStartBoundSeconds s still waiting for Wine to start wine-own-desktop; ending it"
expected[wine-start]='Wine did not start wine-own-desktop: wine exited with code 53
starting the test again, with Wine.s error messages on
Library msvcrt\.dll .* not found'
expected[desktop-refused]='starting the process of the test.s desktop failed \(error 126\)
the start failed while starting the process of the test.s desktop'
expected[desktop-silent]="the start hung: after $kStartBoundSeconds s still (starting the process of the test.s desktop|waiting for the process of the test.s desktop \(process [0-9]+\) to answer); ending it
starting the test again
\\[  PASSED  \\] 1 test"
expected_status[desktop-silent]=0
expected[no-process]='CreateProcess failed \(error 193\)
the start failed while creating the test program.s process'
expected[killed-at-start]='the test program.s process \([0-9]+, wine_run_probe\.\) was ended by signal 9 \(SIGKILL\) before its tests began'
expected[runner-ended]='wine-own-desktop \(process [0-9]+\) was ended from outside, or crashed, while waiting for the test program \(process [0-9]+\) to begin its tests: it exited with code 1 without reaching its end'
expected[start-hangs]="the start hung: after $kStartBoundSeconds s still waiting for the test program \(process [0-9]+\) to begin its tests; ending it"
for name in no-wine wine-hangs wine-start desktop-refused no-process killed-at-start runner-ended \
    start-hangs; do
    expected[$name]+="
started 2 times and its program ran no test"
    expected_status[$name]=125
done

for name in no-wine wine-hangs wine-start desktop-refused desktop-silent desktop-slow no-process \
    killed-at-start runner-ended start-hangs; do
    runner=$(cat "$work/$name.runner")
    group=$(cat "$work/$name.group")
    failures_before=$failures
    wait "$runner"
    status=$?
    took=$(($SECONDS - $(cat "$work/$name.started")))
    [ "$took" -le "$kReportWithinSeconds" ] || fail "$name: ended after $took s"
    if [ "$name" = desktop-silent ] && [ "$status" = 0 ] &&
        ! runner_stepped_in "$work/$name.out"; then
        echo "desktop-silent: the desktop answered before it could be stopped; not checked"
    elif [ -z "${expected[$name]:-}" ]; then
        [ "$status" = 0 ] || fail "$name: status $status, not 0"
        ! runner_stepped_in "$work/$name.out" || fail "$name: the runner had to step in"
    else
        [ "$status" = "${expected_status[$name]}" ] ||
            fail "$name: status $status, not ${expected_status[$name]}"
        while IFS= read -r pattern; do
            grep -Eq -- "$pattern" "$work/$name.out" || fail "$name: no line matches: $pattern"
        done <<<"${expected[$name]}"
        [ "$(grep -c 'starting the test again' "$work/$name.out")" = 1 ] ||
            fail "$name: not started exactly twice"
    fi
    if [ -z "$group" ]; then
        # A runner that starts nothing may be gone before its group is seen.
        [ "$name" = no-wine ] || fail "$name: the run's process group was not seen"
    elif group_runs "$group"; then
        fail "$name: processes of the run were left"
    fi
    [ "$failures" -eq "$failures_before" ] || cat "$work/$name.out" >&2
done
runners=()
wait

[ "$failures" -eq 0 ] || exit 1
echo "wine-run: every start that failed or hung said why"
