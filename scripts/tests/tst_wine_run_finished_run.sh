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

ready_file=$work/ready
PROBE_READY_FILE="Z:$(printf '%s' "$ready_file" | tr / '\\')" \
    "$wine_run" "$probe" --gtest_filter=Probe.WaitsToBeKilled >"$work/killed.out" 2>&1 &
runner=$!
runners=("$runner")
started=$SECONDS
until [ -s "$ready_file" ] || ! runs "$runner" ||
    [ $((SECONDS - started)) -ge "$kBoundSeconds" ]; do
    sleep 0.1
done
# The runner puts Wine in a process group of its own, and Wine names the test program's Unix
# process by the program's Windows command line.
group=$(pgrep -P "$runner" | head -n 1)
program=$(ps -e -o pid= -o pgid= -o args= |
    awk -v group="$group" '$2 == group && $3 ~ /wine_run_probe\.exe$/ { print $1 }')
if [ -s "$ready_file" ] && [ -n "$group" ] && [ -n "$program" ]; then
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

[ "$failures" -eq 0 ] || exit 1
echo "wine-run: every run that did not finish failed"
