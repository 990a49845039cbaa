#!/usr/bin/env bash
# Every test that a build registers with ctest, now and later, runs through run-in-own-group.sh,
# straight or through a runner that execs it (wine-run): a test outside its own group leaves
# what it started running when ctest is ended from outside.
# Arguments: the build folder, the wrapper.
set -uo pipefail
build=$1
wrapper=$2

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
ctest --test-dir "$build" --show-only=json-v1 >"$listing" || {
    echo "FAIL: ctest could not list the tests of $build" >&2
    exit 1
}
python3 - "$wrapper" "$listing" <<'PY'
import json
import os
import sys

wrapper = os.path.realpath(sys.argv[1])


def execs_wrapper(path):
    """Whether the first word of a test's command is a script that execs the wrapper."""
    try:
        with open(path, encoding="utf-8", errors="replace") as script:
            return any(line.lstrip().startswith("exec ") and wrapper in line for line in script)
    except OSError:
        return False


with open(sys.argv[2], encoding="utf-8") as listing:
    tests = json.load(listing)["tests"]
outside = []
for test in tests:
    command = test.get("command") or [""]
    first = os.path.realpath(command[0]) if command[0] else ""
    if first != wrapper and not execs_wrapper(first):
        outside.append("%s: %s" % (test["name"], " ".join(command)))
for line in outside:
    print("FAIL: outside its own group: " + line, file=sys.stderr)
if not tests:
    print("FAIL: no test found", file=sys.stderr)
    sys.exit(1)
if outside:
    sys.exit(1)
print("every one of the %d tests runs in a process group of its own" % len(tests))
PY
