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

# Waits, within the bound, until the command fails; whether it did.
wait_until_not() {
    local started=$SECONDS
    while "$@"; do
        [ $((SECONDS - started)) -lt "$kBoundSeconds" ] || return 1
        sleep 0.1
    done
}

# The test of the runs below, through the wrapper: it leaves a helper that, put in the
# background by a shell without job control, ignores SIGINT; a deaf test ignores every signal
# that ends a run.
cat >"$work/long-test.sh" <<'TEST'
[ "$1" = deaf ] && trap '' INT TERM HUP
sleep 600 &
echo $! >"$2"
echo $$ >"$3"
wait
TEST

# ctest ended mid-test as Ctrl-C, a time limit or a closed terminal ends it: the signal reaches
# the group ctest and the wrapper are in, not the test's own group, and ctest, which reads the
# wrapper's output, goes at once. Nothing of the run or of the test's group may stay.
for ending in INT:listens TERM:listens HUP:listens TERM:deaf; do
    signal=${ending%%:*}
    test_kind=${ending##*:}
    dir="$work/$signal-$test_kind"
    mkdir -p "$dir"
    cat >"$dir/CTestTestfile.cmake" <<CTEST
add_test(long "$wrapper" bash "$work/long-test.sh" $test_kind "$dir/helper" "$dir/test")
CTEST
    # Started as from a terminal: in a group of its own, SIGINT not ignored (as it is for what
    # this shell, without job control, puts in the background).
    env --default-signal=INT setsid ctest --test-dir "$dir" >/dev/null 2>&1 &
    run=$!
    if ! wait_until_not eval '[ ! -s "$dir/helper" ] || [ ! -s "$dir/test" ]'; then
        fail "$signal, $test_kind test: the test did not start"
    fi
    test_pid=$(cat "$dir/test" 2>/dev/null)
    kill -s "$signal" -- "-$run"
    if ! wait_until_not group_runs "$run"; then
        fail "$signal, $test_kind test: the run still goes on"
        kill -KILL -- "-$run"
    fi
    wait "$run" 2>/dev/null
    if [ -n "$test_pid" ] && ! wait_until_not group_runs "$test_pid"; then
        fail "$signal, $test_kind test: the test's group still runs"
        kill -KILL -- "-$test_pid"
    fi
done

# The same on a machine so busy that every short sleep takes far longer than it asks (a stand-in
# for sleep in front of the path takes three seconds for any sleep shorter than that): the grace
# for a deaf test is counted on the clock, so the run still ends within a bound far above that
# grace, and far below the fifty turns a grace counted in sleeps would take.
kSlowSleepBoundSeconds=60
dir="$work/slow-sleep"
mkdir -p "$dir/bin"
real_sleep=$(command -v sleep)
cat >"$dir/bin/sleep" <<SLEEP
#!/usr/bin/env bash
case "\$1" in
0* | [12] | [12].*) exec "$real_sleep" 3 ;;
*) exec "$real_sleep" "\$@" ;;
esac
SLEEP
chmod +x "$dir/bin/sleep"
cat >"$dir/CTestTestfile.cmake" <<CTEST
add_test(long "$wrapper" bash "$work/long-test.sh" deaf "$dir/helper" "$dir/test")
CTEST
PATH="$dir/bin:$PATH" env --default-signal=INT setsid ctest --test-dir "$dir" >/dev/null 2>&1 &
run=$!
if ! wait_until_not eval '[ ! -s "$dir/helper" ] || [ ! -s "$dir/test" ]'; then
    fail "slow sleeps: the test did not start"
fi
test_pid=$(cat "$dir/test" 2>/dev/null)
kill -s TERM -- "-$run"
started=$SECONDS
while group_runs "$run" && [ $((SECONDS - started)) -lt "$kSlowSleepBoundSeconds" ]; do
    sleep 0.1
done
if group_runs "$run"; then
    fail "slow sleeps: the run still goes on $kSlowSleepBoundSeconds s after it was ended"
    kill -KILL -- "-$run"
fi
wait "$run" 2>/dev/null
if [ -n "$test_pid" ] && ! wait_until_not group_runs "$test_pid"; then
    fail "slow sleeps: the test's group still runs"
    kill -KILL -- "-$test_pid"
fi

# ctest ended alone, as some runners end it (a signal to its process, not its group) or as a
# crash ends it: its time limits go with it, and the wrapper, which ctest started, has to end
# the test's group by itself, within a bound far above its grace for a deaf test.
kAloneBoundSeconds=30
for ending in TERM:listens KILL:listens KILL:deaf; do
    signal=${ending%%:*}
    test_kind=${ending##*:}
    dir="$work/alone-$signal-$test_kind"
    mkdir -p "$dir"
    cat >"$dir/CTestTestfile.cmake" <<CTEST
add_test(long "$wrapper" bash "$work/long-test.sh" $test_kind "$dir/helper" "$dir/test")
CTEST
    env --default-signal=INT setsid ctest --test-dir "$dir" >/dev/null 2>&1 &
    run=$!
    if ! wait_until_not eval '[ ! -s "$dir/helper" ] || [ ! -s "$dir/test" ]'; then
        fail "ctest alone by $signal, $test_kind test: the test did not start"
    fi
    test_pid=$(cat "$dir/test" 2>/dev/null)
    kill -s "$signal" "$run"
    wait "$run" 2>/dev/null
    started=$SECONDS
    while { group_runs "$run" || { [ -n "$test_pid" ] && group_runs "$test_pid"; }; } &&
          [ $((SECONDS - started)) -lt "$kAloneBoundSeconds" ]; do
        sleep 0.1
    done
    if group_runs "$run"; then
        fail "ctest alone by $signal, $test_kind test: the wrapper still runs" \
             "$kAloneBoundSeconds s after ctest ended"
        kill -KILL -- "-$run"
    fi
    if [ -n "$test_pid" ] && group_runs "$test_pid"; then
        fail "ctest alone by $signal, $test_kind test: the test's group still runs" \
             "$kAloneBoundSeconds s after ctest ended"
        kill -KILL -- "-$test_pid"
    fi
done

# ctest gone before the wrapper has set its parent-death signal: that signal never comes, so
# the wrapper must see for itself that its parent has gone and not start the test, which would
# run orphaned with no time limit. A stand-in for setpriv, which sets the signal, first waits
# until the stand-in for ctest that started the wrapper has gone, so that the moment is met on
# every run.
real_setpriv=$(command -v setpriv)
if [ -n "$real_setpriv" ]; then
    dir="$work/gone-before-the-signal"
    mkdir -p "$dir/bin"
    cat >"$dir/bin/setpriv" <<SETPRIV
#!/usr/bin/env bash
echo \$\$ >"$dir/wrapper.tmp" && mv "$dir/wrapper.tmp" "$dir/wrapper"
while [ "\$(awk '{ print \$4 }' /proc/\$\$/stat)" = "\$PPID" ]; do sleep 0.05; done
exec "$real_setpriv" "\$@"
SETPRIV
    chmod +x "$dir/bin/setpriv"
    # ctest's stand-in ends once the wrapper is about to set the signal.
    PATH="$dir/bin:$PATH" bash -c '"$@" >/dev/null 2>&1 &
        while [ ! -s "'"$dir"'/wrapper" ]; do sleep 0.05; done' _ \
        "$wrapper" bash "$work/long-test.sh" listens "$dir/helper" "$dir/test"
    wrapper_pid=$(cat "$dir/wrapper")
    if ! wait_until_not eval 'runs "$wrapper_pid" && [ ! -s "$dir/test" ]'; then
        fail "ctest gone before the signal: the wrapper still waits"
    fi
    if [ -s "$dir/test" ]; then
        fail "ctest gone before the signal: the test started all the same, orphaned"
        kill -KILL -- "-$(cat "$dir/test")" 2>/dev/null
    fi
    runs "$wrapper_pid" && kill -KILL "$wrapper_pid"
fi

[ "$failures" -eq 0 ] || exit 1
echo "run-in-own-group: every helper ended with its test, and with a run ended from outside," \
     "ctest's group or ctest alone"
