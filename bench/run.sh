#!/usr/bin/env bash
# Builds the benchmark (preset "bench"), makes its fixtures where they are missing, mounts the
# reflink image where the machine allows, runs every measurement and draws the plot:
#   bench/run.sh [DIR] [--repeat N] [--repeat-large N] [--only add|observer|reflink|list|tree|uninstall|scale|memory|qt]
# DIR defaults to /tmp/dorvane-bench; the figures land in DIR/results.csv, the plots in
# DIR/performance.svg (install throughput) and DIR/scaling.svg (time against the number of files).
# Never part of ./build.sh test: timings belong here, not in the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/tmp/dorvane-bench
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then dir=$1; shift; fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j 2
bench/fixtures.sh "$dir"
dir=$(cd "$dir" && pwd)

mount_point="$dir/reflink"
mounted=
if [ -f "$dir/reflink.img.complete" ] && ! mountpoint -q "$mount_point"; then
  if mount -o loop "$dir/reflink.img" "$mount_point" 2>/dev/null; then
    mounted=yes
  else
    echo "the reflink image cannot be mounted here: its rows are left out"
  fi
fi
cleanup() { if [ -n "$mounted" ]; then umount "$mount_point"; fi; }
trap cleanup EXIT

only=
repeat=
arguments=("$@")
for ((i = 0; i + 1 < ${#arguments[@]}; i++)); do
  case ${arguments[i]} in
    --only) only=${arguments[i + 1]} ;;
    --repeat) repeat=${arguments[i + 1]} ;;
  esac
done

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
build/bench/bin/dorvane_bench "$dir" --csv "$dir/results.csv" "$@"
if [ -z "$only" ] || [ "$only" = qt ]; then
  echo "... the Linux program's list filled with 100,000 paths"
  build/bench/bin/dorvane_qt_list_bench "$dir/many" ${repeat:+--repeat "$repeat"} --csv "$dir/results.csv"
fi
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/plot.py "$dir/results.csv" "$dir/performance.svg" "$dir/scaling.svg"
echo "figures: $dir/results.csv, plots: $dir/performance.svg, $dir/scaling.svg"
