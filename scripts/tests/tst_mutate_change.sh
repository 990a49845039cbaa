#!/usr/bin/env bash
# mutate-change.py against a tiny project in a git repository of its own: a change to a C++ file
# whose test sees one of its two slips and misses the other. The tool must name the slip that
# survived, count the caught one, leave the file as it was, and put the file back however its
# run ends: stopped by Ctrl-C or a signal, or killed outright (then its next start mends it).
set -uo pipefail
tool="$(cd "$(dirname "$0")/.." && pwd)/mutate-change.py"
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE

work=$(mktemp -d)
held=
tool_pid=
cleanup() {
    [ -n "$tool_pid" ] && kill -KILL "$tool_pid" 2>/dev/null
    [ -n "$held" ] && kill -KILL "$held" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Far above the moments these take; a safety net only.
kBoundSeconds=300

repo="$work/repo"
build="$work/build"
mkdir -p "$repo/tests"
cd "$repo" || exit 1
git init -q .
commit() {
    git add -A && git -c user.name=test -c user.email=test@localhost commit -q -m "$1"
}

cat >CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(Calc LANGUAGES CXX)
enable_testing()
add_executable(calc_test calc.cpp tests/calc_test.cpp)
add_test(NAME calc COMMAND calc_test)
EOF
cat >calc.h <<'EOF'
bool comesFirst(int a, int b);
int doubled(int x);
EOF
# The test checks doubling at 2 (any other factor fails it) and the order of numbers that
# differ (so "<=" for "<" passes it). Held, it waits to be ended, for the runs stopped below.
cat >tests/calc_test.cpp <<'EOF'
#include "../calc.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main()
{
    if (const char *hold = std::getenv("CALC_TEST_HOLD")) {
        std::ofstream(hold) << getpid() << '\n';
        pause();
    }
    return doubled(2) == 4 && comesFirst(1, 2) && !comesFirst(3, 2) ? 0 : 1;
}
EOF
cat >calc.cpp <<'EOF'
#include "calc.h"

bool comesFirst(int a, int b)
{
    return b > a;
}

int doubled(int x)
{
    return x + x;
}
EOF
commit base
base=$(git rev-parse HEAD)

# The change: two product lines with a slip each, a comment that holds an operator, and a line
# of the test, which is no product line.
cat >calc.cpp <<'EOF'
#include "calc.h"

// Whether a comes first: a < b is all it takes.
bool comesFirst(int a, int b)
{
    return a < b;
}

int doubled(int x)
{
    return x * 2;
}
EOF
sed -i 's/!comesFirst(3, 2)/!comesFirst(3, 2) \&\& doubled(0) == 0/' tests/calc_test.cpp

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$repo" -B "$build" "${generator[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }

mutate() {
    python3 "$tool" "$base" --build-dir "$build" --jobs 2 "$@"
}

# The list: the two product slips, in the same order at every call.
mutate --list >"$work/list1" 2>&1 || fail "--list failed: $(cat "$work/list1")"
mutate --list >"$work/list2" 2>&1
expected_list='   1  calc.cpp:6  [comparison]  return a < b;  ->  return a <= b;
   2  calc.cpp:11  [constant]  return x * 2;  ->  return x * 3;
2 of 2 slips'
[ "$(cat "$work/list1")" = "$expected_list" ] ||
    fail "the list is not the two product slips:"$'\n'"$(cat "$work/list1")"
cmp -s "$work/list1" "$work/list2" || fail "two lists of the same change differ"

# The run: the comparison slip survives, the constant's is caught, and the tree is as it was.
before=$(sha256sum calc.cpp)
status_before=$(git status --porcelain)
mutate -R '^calc$' >"$work/run" 2>&1 || fail "the run failed: $(cat "$work/run")"
grep -qF 'calc.cpp:6  [comparison]  return a < b;  ->  return a <= b;' "$work/run" ||
    fail "the surviving slip is not reported"
sed -n '/^Survived/,$p' "$work/run" | grep -q 'calc.cpp:11' &&
    fail "the caught slip is reported as surviving"
grep -qx 'slips tried: 2, caught: 1, survived: 1, did not build: 0 (not counted)' "$work/run" ||
    fail "the summary is not 2 tried, 1 caught, 1 survived: $(tail -1 "$work/run")"
[ "$(sha256sum calc.cpp)" = "$before" ] || fail "calc.cpp is not as it was after the run"
[ "$(git status --porcelain)" = "$status_before" ] || fail "the run left the work tree changed"

# The same change committed, measured as base..HEAD.
commit change
mutate --list --head HEAD >"$work/list-head" 2>&1
cmp -s "$work/list1" "$work/list-head" || fail "base..HEAD lists other slips than the work tree"

# Waits, within the bound, until the command succeeds; whether it did.
wait_for() {
    local started=$SECONDS
    until "$@"; do
        [ $((SECONDS - started)) -lt "$kBoundSeconds" ] || return 1
        sleep 0.1
    done
}

runs() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

# A run stopped while the first slip's test runs (the test holds): by Ctrl-C, by SIGTERM, and
# killed outright, when the next start puts the file back from its journal.
for signal in INT TERM KILL; do
    hold="$work/hold-$signal"
    CALC_TEST_HOLD="$hold" env --default-signal=INT \
        python3 "$tool" "$base" --build-dir "$build" --jobs 2 -R '^calc$' --no-baseline \
        >"$work/stopped-$signal" 2>&1 &
    tool_pid=$!
    wait_for test -s "$hold" || fail "$signal: the slip's test did not start"
    held=$(cat "$hold" 2>/dev/null)
    grep -q 'return a <= b;' calc.cpp || fail "$signal: the slip is not in while its test runs"
    kill -s "$signal" "$tool_pid"
    wait_for eval '! runs "$tool_pid"' || fail "$signal: the run goes on"
    wait "$tool_pid" 2>/dev/null
    tool_pid=
    if [ "$signal" = KILL ]; then
        kill -KILL "$held" 2>/dev/null
        mutate --list >"$work/after-kill" 2>&1
        grep -q 'put .*calc.cpp back' "$work/after-kill" ||
            fail "KILL: the next start does not say it put the file back"
    else
        wait_for eval '! runs "$held"' || fail "$signal: the slip's test still runs"
        grep -q 'stopped' "$work/stopped-$signal" || fail "$signal: the run does not say it stopped"
    fi
    held=
    [ "$(sha256sum calc.cpp)" = "$before" ] || fail "$signal: calc.cpp is not as it was"
    [ -e "$build/mutate-change.journal" ] && fail "$signal: the journal is left"
done

[ "$failures" -eq 0 ] || exit 1
echo "mutate-change: the surviving slip named, the caught one counted, the file put back after" \
     "a whole run, Ctrl-C, SIGTERM and a kill"
