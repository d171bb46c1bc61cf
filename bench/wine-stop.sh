#!/usr/bin/env bash
# Measures the stop of an install by the Windows companion under Wine: an FA directory of N
# originals, a lib of N files of the same names (each copy replaces an original, which first goes
# into the backup), the install stopped by Ctrl-C (SIGINT, which Wine hands to the program as a
# console's Ctrl-C) once K copies stand in FA. The originals of the copies not made then go back.
# Prints, for each run, the time until every original was kept in the backup (from the start,
# Wine's start and the plan included) and from the first original back to the program's end, the
# milliseconds per original of each, and the medians:
#   bench/wine-stop.sh [DIR] [--preset win32|win64] [--files N] [--stop-at K] [--repeat R]
#                      [--strace FILE] [--program PATH]
# --program PATH: another build of dorvane-cli.exe (an earlier one, to compare), run the same way.
# --strace FILE: the one run (use --repeat 1) under strace, which counts the program's system calls
# of the stop (from the signal on) into FILE: directory reads (getdents64), looks (stat), renames.
# A fresh FA directory and a sync before each run. Never part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/tmp/dorvane-wine-stop
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then dir=$1; shift; fi
preset=win32
files=5000
stop_at=100
repeat=3
strace_file=''
program_file=''
while [ $# -gt 0 ]; do
  case $1 in
    --preset) preset=$2; shift ;;
    --files) files=$2; shift ;;
    --stop-at) stop_at=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --strace) strace_file=$2; shift ;;
    --program) program_file=$2; shift ;;
    *) echo "bench/wine-stop.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

build=build/$preset
[ -x "$build/wine-run" ] || { echo "bench/wine-stop.sh: build the preset $preset first" >&2; exit 1; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
[ -n "$program_file" ] || program_file=$build/bin/dorvane-cli.exe
windows() { printf 'Z:%s' "${1//\//\\}"; }
"$build/wine-run" --start

lib="$dir/lib-$files"
if [ ! -f "$lib.complete" ]; then
  rm -rf "$lib"
  mkdir -p "$lib"
  (cd "$lib" && seq -f "lib-file-%06g.dat" 1 "$files" | xargs -n 1000 sh -c 'for f; do printf "%s\n" "$f" >"$f"; done' _)
  touch "$lib.complete"
fi

fresh_fa() {
  rm -rf "$dir/fa" && mkdir -p "$dir/fa"
  (cd "$dir/fa" && seq -f "lib-file-%06g.dat" 1 "$files" | xargs -n 1000 sh -c 'for f; do printf "original\n" >"$f"; done' _)
  sync
}

count() { find "$1" -maxdepth 1 -type f -name 'lib-file-*' 2>/dev/null | wc -l; }
# The copies standing in FA: every original is in the backup before the first copy is made.
copies_made() { count "$dir/fa"; }
waiting() { count "$dir/fa/dorvane.bak"; }

descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

per_file=()
per_kept=()
for run in $(seq "$repeat"); do
  fresh_fa
  out="$dir/run.out"
  if [ -n "$strace_file" ]; then
    strace -f -tt -e trace=getdents64,newfstatat,stat,lstat,statx,rename,renameat,renameat2,openat \
      -o "$dir/strace.log" "$build/wine-run" "$program_file" --no-progress add \
      "$(windows "$dir/fa")" "$(windows "$lib")" >"$out" 2>&1 &
  else
    "$build/wine-run" "$program_file" --no-progress add "$(windows "$dir/fa")" "$(windows "$lib")" \
      >"$out" 2>&1 &
  fi
  runner=$!
  launched=$(date +%s.%N)
  # Wait for the backup to be filled and K copies to stand.
  until [ "$(waiting)" -ge "$files" ]; do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.02
  done
  kept=$(echo "$(date +%s.%N) - $launched" | bc)
  until [ "$(copies_made)" -ge "$stop_at" ]; do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.05
  done
  # The Windows process, among the run's own: Wine names it after its program.
  program=$(descendants "$runner" | while read -r pid; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dorvane-cli.exe ] && echo "$pid"
  done | tail -1)
  start=$(date +%s.%N)
  [ -n "$program" ] && kill -INT "$program"
  # The putting back begins when the first original leaves the backup.
  while [ "$(waiting)" -ge "$files" ] && kill -0 "$runner" 2>/dev/null; do sleep 0.01; done
  first=$(date +%s.%N)
  wait "$runner" || true
  end=$(date +%s.%N)
  # The originals of the copies made wait in the backup; every other one came back.
  made=$(waiting)
  back=$((files - made))
  answer=$(echo "$first - $start" | bc)
  seconds=$(echo "$end - $first" | bc)
  ms=$(if [ "$back" -gt 0 ]; then echo "scale=2; 1000 * $seconds / $back" | bc; else echo -; fi)
  keep_ms=$(echo "scale=2; 1000 * $kept / $files" | bc)
  echo "run $run: every original kept $kept s after the start ($keep_ms ms each, with Wine's start and" \
    "the plan); stopped at $made copies, first original back $answer s after the signal, $back back in" \
    "$seconds s more ($ms ms each); $(tail -1 "$out" | cut -c1-80)"
  per_file+=("$ms")
  per_kept+=("$keep_ms")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "$files originals, stop at $stop_at: $(median "${per_kept[@]}") ms an original kept," \
  "$(median "${per_file[@]}") ms an original put back (medians of $repeat)"

if [ -n "$strace_file" ]; then
  # The calls of the stop: from the signal's arrival in the program on.
  awk '/--- SIGINT/ {on = 1} on' "$dir/strace.log" >"$dir/strace-stop.log"
  {
    echo "system calls from the stop on ($files originals, $back put back):"
    for call in getdents64 newfstatat statx rename openat; do
      echo "  $call: $(grep -c " $call(" "$dir/strace-stop.log" || true)"
    done
    echo "  of them failed with ENOENT: $(grep -c 'ENOENT' "$dir/strace-stop.log" || true)"
  } >"$strace_file"
  cat "$strace_file"
fi
rm -rf "$dir/fa"
