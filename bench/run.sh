#!/usr/bin/env bash
# Builds the benchmark (preset "bench"), makes its fixtures where they are missing, mounts the
# reflink image where the machine allows, runs every measurement and draws the plot:
#   bench/run.sh [DIR] [dorvane_bench options: --repeat N, --only add|observer|reflink|list|tree|uninstall|memory]
# DIR defaults to /tmp/dorvane-bench; the figures land in DIR/results.csv and DIR/performance.svg.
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

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
build/bench/bin/dorvane_bench "$dir" --csv "$dir/results.csv" "$@"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/plot.py "$dir/results.csv" "$dir/performance.svg"
echo "figures: $dir/results.csv, plot: $dir/performance.svg"
