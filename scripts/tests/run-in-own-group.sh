#!/usr/bin/env bash
# Runs a test in a process group of its own and, once the test has ended however it ended
# (passed, failed, aborted by its watchdog, crashed), ends every process it left in that
# group: an X server, a compositor, a program under test. Left running, such a helper would
# hold ctest's output pipes open and ctest would wait for it until the test's time limit.
#
# A run ended from outside (Ctrl-C, a time limit, a closed terminal) signals the group that
# ctest and this script are in, never the test's own: the signal is passed on to the test's
# group, and what is left of it once the test has gone, or a grace later, is ended. This
# script then ends by the same signal, as the run around it does.
set -m

# A run ended by a signal to ctest alone (not to its group, as some runners end it) or by
# ctest's crash leaves no one to end the test: ctest's own time limit went with it. This
# script therefore takes SIGTERM when its parent, ctest, ends, and ends the test's group as
# for any SIGTERM. The parent-death signal is set through setpriv, which execs this script
# anew in the same process; a parent that has gone before it was set is seen by its id.
if [ -z "${QUORVANE_RUN_IN_OWN_GROUP_PARENT:-}" ] && command -v setpriv >/dev/null; then
    export QUORVANE_RUN_IN_OWN_GROUP_PARENT=$PPID
    exec setpriv --pdeathsig TERM -- "$BASH" "$0" "$@"
fi
parent=${QUORVANE_RUN_IN_OWN_GROUP_PARENT:-$PPID}
unset QUORVANE_RUN_IN_OWN_GROUP_PARENT
if [ "$PPID" != "$parent" ]; then
    # The run has gone already: the test is not started.
    kill -s TERM "$$"
fi

# Far above the moment a test takes to end on such a signal; only a test deaf to it waits.
# Counted on the clock: on a busy machine each short sleep takes far longer than it asks.
kGraceSeconds=5

test_pid=""

end_group() {
    kill -KILL -- "-$test_pid" 2>/dev/null
}

# Whether the test still runs; one ended but not yet reaped runs no more.
test_runs() {
    local stat
    stat=$(<"/proc/$test_pid/stat") 2>/dev/null || return 1
    # The state follows the command name, which may hold blanks and parentheses.
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

pass_on() {
    local signal=$1
    if [ -n "$test_pid" ]; then
        kill -s "$signal" -- "-$test_pid" 2>/dev/null
        local deadline=$((SECONDS + kGraceSeconds))
        while test_runs && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 0.1
        done
        end_group
    fi
    trap - "$signal"
    kill -s "$signal" "$$"
}

# Set before the test starts, so that no signal falls between its start and the traps; the
# test itself starts with the default actions.
trap 'pass_on INT' INT
trap 'pass_on TERM' TERM
trap 'pass_on HUP' HUP

# The test's error output is ctest's; this script's own goes nowhere. The shell reports a job
# that a signal ended there, and once ctest has gone with the signal, that report would end
# this script by SIGPIPE before it ended the test's group.
exec 3>&2 2>/dev/null
"$@" 2>&3 3>&- &
test_pid=$!
wait "$test_pid"
status=$?
end_group
exit "$status"
