#!/usr/bin/env bash
# Measures an install of many files by the Windows companion under Wine against a plain copy of the
# same files by Wine's own cmd.exe, the anchor there: the two in turn, a fresh FA directory and a
# sync before each run, the median of the pair ratios. Prints one line a size:
#   bench/wine-install.sh [DIR] [--preset win32|win64] [--repeat N] [--sizes "3000 30000"]
# The shipped programs are the 32-bit ones (preset win32), which need a machine that runs 32-bit
# code; win64 measures the same code where only 64-bit Wine runs. Never part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/tmp/dorvane-wine-install
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then dir=$1; shift; fi
preset=win32
repeat=3
sizes="3000 30000"
while [ $# -gt 0 ]; do
  case $1 in
    --preset) preset=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    *) echo "bench/wine-install.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

build=build/$preset
[ -x "$build/wine-run" ] || { echo "bench/wine-install.sh: build the preset $preset first" >&2; exit 1; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
windows() { printf 'Z:%s' "${1//\//\\}"; }
# One server for all runs, so that no run pays for Wine's start.
"$build/wine-run" --start

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "bench/wine-install.sh: $* failed" >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for size in $sizes; do
  lib="$dir/lib-$size"
  if [ ! -f "$lib.complete" ]; then
    rm -rf "$lib"
    mkdir -p "$lib"
    (cd "$lib" && seq -f "lib-file-%06g.dat" 1 "$size" | xargs -n 1000 sh -c 'for f; do printf "%s\n" "$f" >"$f"; done' _)
    touch "$lib.complete"
  fi
  ratios=()
  tool_times=()
  copy_times=()
  for run in $(seq "$repeat"); do
    rm -rf "$dir/fa" && mkdir -p "$dir/fa" && sync
    tool=$(seconds "$build/wine-run" "$build/bin/dorvane-cli.exe" --no-progress add "$(windows "$dir/fa")" "$(windows "$lib")")
    rm -rf "$dir/fa" && mkdir -p "$dir/fa" && sync
    copy=$(seconds "$build/wine-run" cmd /c copy /y "$(windows "$lib")\\*" "$(windows "$dir/fa")")
    tool_times+=("$tool")
    copy_times+=("$copy")
    ratios+=("$(echo "scale=3; $tool / $copy" | bc)")
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
  echo "$size files: dorvane-cli add $(median "${tool_times[@]}") s, cmd /c copy $(median "${copy_times[@]}") s, ratio $(median "${ratios[@]}") (median of $repeat)"
done
rm -rf "$dir/fa"
