#!/usr/bin/env bash
# Measures the fill of the Windows program's list under Wine, in the real window, for a folder of
# 3,000 and one of 100,000 files (made once in DIR), and appends the figures to DIR/results.csv:
#   bench/wine-list.sh [DIR] [--preset win32|win64] [--repeat N] [--sizes "3000 100000"] [--line-by-line]
# --line-by-line also times the paths added one by one with the list's drawing on, as the fill was
# before it was bracketed; it is slow, so keep it to the small sizes.
# The shipped programs are the 32-bit ones (preset win32), which need a machine that runs 32-bit
# code; win64 measures the same code where only 64-bit Wine runs. Needs a display: run it under
# xvfb-run where there is none. Never part of the tests: timings belong here.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/tmp/dorvane-wine-bench
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then dir=$1; shift; fi
preset=win32
repeat=3
sizes="3000 100000"
line_by_line=
while [ $# -gt 0 ]; do
  case $1 in
    --preset) preset=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    --line-by-line) line_by_line=yes ;;
    *) echo "bench/wine-list.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

build=build/bench-$preset
cmake --preset "$preset" -B "$build" -DDORVANE_BUILD_BENCH=ON -DDORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target dorvane_wine_list_bench -j 4
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

for size in $sizes; do
  folder="$dir/files-$size"
  if [ ! -f "$folder.complete" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && seq -f "lib-file-%06g.dat" 1 "$size" | xargs touch)
    touch "$folder.complete"
  fi
  # Wine's Z: is the machine's root.
  "$build/wine-run" "$build/bin/dorvane_wine_list_bench.exe" "Z:${folder//\//\\}" --repeat "$repeat" \
    --csv "Z:${dir//\//\\}\\results.csv" ${line_by_line:+--line-by-line}
done
