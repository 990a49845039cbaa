#!/usr/bin/env bash
# Times the SkinUI list family under Wine: selecting, scrolling, expanding and collapsing in a
# list and a tree view of 100 and of 10,000 items, each step with the window's repaint,
# medians and slowest steps side by side with the growth between the two sizes; then the
# build of 10,000 items from a skin and in code, in processor time; then the removal of
# 10,000 and of 30,000 items from a list, a tree and a layout in a window (all at once, one by
# one, and with their container), in processor time, with its growth, and of the deletions
# that follow; each line with the machine's load. Ends with 1 when a step at 10,000 items takes
# more than 50 ms typically (median) or 100 ms at worst, a build more than a second of
# processor time, a removal of 30,000 items or the deletions after it more than six times that
# of 10,000, or a step did not act. Runs in a Wine prefix of its own with the null display
# driver (build/win64/bench-lists).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build/win64"
bench_dir="$build_dir/bench-lists"

if [ ! -f "$build_dir/build.ninja" ]; then
    "$root/scripts/setup.sh"
    cmake -S "$root" -B "$build_dir" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$build_dir" --parallel 4 --target skinui_list_benchmark >/dev/null

"$root/scripts/wine-prefix.sh" start "$bench_dir"
trap '"$root/scripts/wine-prefix.sh" stop "$bench_dir"' EXIT
export WINEPREFIX="$bench_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='

wine "$build_dir/skinui/controls/bench/skinui_list_benchmark.exe" </dev/null | tr -d '\r'
