# Sourced by the tests of the runner of the Windows tests (wine-run) against its probe test
# program: the runner and the probe from the test's arguments, a scratch folder, the failures
# counted, and, however the test ends, every run and helper it started in the background ended
# (the runner passes the signal on to the process group the test program runs in) and the
# folder removed.
# Arguments: the runner, the probe test program.
wine_run=$1
probe=$2

work=$(mktemp -d)
runners=()
helpers=()
cleanup() {
    for runner in "${runners[@]}"; do
        kill -TERM "$runner" 2>/dev/null
    done
    for helper in "${helpers[@]}"; do
        kill -TERM "$helper" 2>/dev/null
    done
    wait
    rm -rf "$work"
}
trap cleanup EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A safety net far above the seconds a Wine program takes to start on a loaded machine.
kBoundSeconds=300

# Whether the process runs; one ended but not yet reaped runs no more.
runs() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
