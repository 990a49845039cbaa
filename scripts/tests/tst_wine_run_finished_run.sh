#!/usr/bin/env bash
# The runner of the Windows tests (wine-run) against a test program that ends mid-way, killed
# from outside as the out-of-memory killer would, or by its own ExitProcess(0): such a run
# fails, whatever code Wine gives back, and one killed says by which signal; a program that ran
# tests is not started again. Runs that finish keep their outcome.
# Arguments: the runner, the probe test program.
set -uo pipefail
source "$(dirname "$0")/wine-run-probe-setup.sh"

# Runs one test of the probe to its end; its output is kept for a failure's report.
run_probe() {
    "$wine_run" "$probe" --gtest_filter="Probe.$1" >"$work/$1.out" 2>&1
}

for case in "Passes:passes" "Fails:fails" "EndsMidRun:fails"; do
    test=${case%%:*}
    expected=${case##*:}
    run_probe "$test"
    status=$?
    if [ "$expected" = passes ] && [ "$status" != 0 ]; then
        fail "$test: status $status, not 0"
        cat "$work/$test.out" >&2
    elif [ "$expected" = fails ] && [ "$status" = 0 ]; then
        fail "$test: passed"
        cat "$work/$test.out" >&2
    fi
done

# Runs the probe's test in the background with the given variables until the file it or
# wine-own-desktop writes when it holds shows; sets runner, and held: the process of the
# runner's group whose command ends in the pattern, none when it did not hold within the bound.
# The runner puts Wine in a process group of its own, and Wine names a program's Unix process
# by the program's Windows command line.
run_until_held() {
    local test=$1 file=$2 pattern=$3 out=$4 started=$SECONDS group
    shift 4
    env "$@" "$wine_run" "$probe" --gtest_filter="Probe.$test" >"$out" 2>&1 &
    runner=$!
    runners=("$runner")
    until [ -s "$file" ] || ! runs "$runner" || [ $((SECONDS - started)) -ge "$kBoundSeconds" ]; do
        sleep 0.1
    done
    group=$(pgrep -P "$runner" | head -n 1)
    held=""
    if [ -s "$file" ] && [ -n "$group" ]; then
        held=$(ps -e -o pid= -o pgid= -o args= |
            awk -v group="$group" -v pattern="$pattern" '$2 == group && $3 ~ pattern { print $1 }')
    fi
}

ready_file=$work/ready
run_until_held WaitsToBeKilled "$ready_file" 'wine_run_probe\\.exe$' "$work/killed.out" \
    PROBE_READY_FILE="Z:$(printf '%s' "$ready_file" | tr / '\\')"
program=$held
if [ -n "$program" ]; then
    kill -KILL "$program"
    started=$SECONDS
    while runs "$runner" && [ $((SECONDS - started)) -lt "$kBoundSeconds" ]; do
        sleep 0.1
    done
    if runs "$runner"; then
        fail "killed: the runner did not end"
    else
        wait "$runner"
        status=$?
        runners=()
        [ "$status" != 0 ] || fail "killed: passed"
        grep -Eq "the test program's process \($program, wine_run_probe\.\) was ended by signal 9 \(SIGKILL\)$" \
            "$work/killed.out" || fail "killed: the signal was not named"
        ! grep -q "starting the test again" "$work/killed.out" || fail "killed: started again"
    fi
else
    fail "killed: the test program was not found running"
fi
[ "$failures" -eq 0 ] || cat "$work/killed.out" >&2

# wine-own-desktop killed after it told its end, as Wine's server kills a process whose exit
# takes more than a second: the run keeps the outcome it told, and says what happened.
for case in "Passes:0" "Fails:1"; do
    test=${case%%:*}
    told=${case##*:}
    held_file=$work/held-$test
    run_until_held "$test" "$held_file" 'wine-own-desktop\\.exe$' "$work/late-$test.out" \
        QUORVANE_TEST_HOLD_AFTER_END="Z:$(printf '%s' "$held_file" | tr / '\\')"
    desktop=$held
    if [ -n "$desktop" ]; then
        kill -KILL "$desktop"
        wait "$runner"
        status=$?
        runners=()
        [ "$status" = "$told" ] || fail "$test killed after its end: status $status, not $told"
        grep -Eq "wine-own-desktop \(process $desktop\) was ended by signal 9 \(SIGKILL\) after it had reached its end with exit code $told; the run ends with that code" \
            "$work/late-$test.out" || fail "$test killed after its end: not told"
    else
        fail "$test killed after its end: wine-own-desktop was not found holding"
    fi
    [ "$failures" -eq 0 ] || cat "$work/late-$test.out" >&2
done

[ "$failures" -eq 0 ] || exit 1
echo "wine-run: every run that did not finish failed"
