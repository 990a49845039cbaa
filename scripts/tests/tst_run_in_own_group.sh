#!/usr/bin/env bash
# run-in-own-group.sh against tests that leave a helper behind holding their output: the run
# ends as the test ends, with the test's own status, and the helper goes with it.
set -uo pipefail
wrapper="$(cd "$(dirname "$0")" && pwd)/run-in-own-group.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Whether the process runs; one ended but not yet reaped by its new parent runs no more.
runs() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

# A helper that would hold the output for ten minutes; the bound on the run is a safety net
# far below that and far above the moment the run takes.
kBoundSeconds=120

for ending in "abort:134" "exit 3:3" "pass:0"; do
    how=${ending%%:*}
    expected=${ending##*:}
    helper_file="$work/helper-$expected"
    started=$SECONDS
    # Read through a pipe, as ctest reads a test: the pipe ends only when every holder is gone.
    "$wrapper" bash -c '
        sleep 600 &
        echo $! >"$1"
        case "$2" in
        abort) kill -ABRT $$ ;;
        "exit 3") exit 3 ;;
        esac' _ "$helper_file" "$how" 2>/dev/null | timeout "$kBoundSeconds" cat >/dev/null
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[0]}" = "$expected" ] || fail "$how: status ${statuses[0]}, not $expected"
    [ "${statuses[1]}" = 0 ] || fail "$how: the output stayed open for $((SECONDS - started)) s"
    helper=$(cat "$helper_file")
    if runs "$helper"; then
        fail "$how: the helper $helper still runs"
        kill "$helper"
    fi
done

# Whether a process of the process group still runs.
group_runs() {
    ps -e -o pgid= -o stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 }
        END { exit !found }'
}

wait_for_file() {
    local waited=0
    until [ -s "$1" ]; do
        [ "$waited" -lt $((kBoundSeconds * 10)) ] || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}

# The run ended from outside mid-test, as Ctrl-C, a time limit or a closed terminal ends it:
# the signal reaches the group the run and the wrapper are in, and not the test's own group.
# The wrapper passes it on; what the test leaves, or a test deaf to it, is ended all the same.
for ending in "INT:2:listens" "TERM:15:listens" "HUP:1:listens" "TERM:15:deaf"; do
    IFS=: read -r signal number test_kind <<<"$ending"
    case=$signal-$test_kind
    deafness=""
    [ "$test_kind" = deaf ] && deafness="trap '' INT TERM HUP"
    # Started as ctest starts it from a terminal: in a group of its own, SIGINT not ignored
    # (as it is for what this shell, without job control, puts in the background). Inside, the
    # helper is put in the background that way and ignores SIGINT.
    env --default-signal=INT setsid "$wrapper" bash -c "$deafness"'
        sleep 600 &
        echo $! >"$1"
        echo $$ >"$2"
        wait' _ "$work/$case-helper" "$work/$case-test" >/dev/null 2>&1 &
    run=$!
    if ! wait_for_file "$work/$case-helper" || ! wait_for_file "$work/$case-test"; then
        fail "$case: the test did not start"
    fi
    test_pid=$(cat "$work/$case-test" 2>/dev/null)
    kill -s "$signal" -- "-$run"
    waited=0
    while runs "$run" && [ "$waited" -lt $((kBoundSeconds * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if runs "$run"; then
        fail "$case: the wrapper still runs"
        kill -KILL "$run"
    fi
    wait "$run"
    status=$?
    [ "$status" = $((128 + number)) ] || fail "$case: status $status, not $((128 + number))"
    if [ -n "$test_pid" ] && group_runs "$test_pid"; then
        fail "$case: the test's group still runs"
        kill -KILL -- "-$test_pid"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "run-in-own-group: every helper ended with its test, and with a run ended from outside"
