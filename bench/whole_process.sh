#!/usr/bin/env bash
# Times the shipped dorvane-cli as a user runs it, a whole process against cp and rm, on the
# machine's file system and on loop-mounted btrfs and XFS images:
#   bench/whole_process.sh [DIR] [--fs machine,btrfs,xfs] [--sizes 1k,10k,100k,4x128M]
#                          [--repeat N] [--repeat-large N] [--cli PATH] [--count-all]
# tree100k is a lib of 100,000 files in 10,000 folders, installed with --tree (not in the default sizes).
# DIR defaults to /tmp/dorvane-bench (the fixtures of bench/fixtures.sh, and the images). Without
# --cli it builds the optimised dorvane-cli (preset "bench") and times build/bench/bin/dorvane-cli.
# Writes DIR/whole_process.csv (a row a pair of runs), DIR/whole_process.csv.counts (strace's
# counts) and DIR/whole_process.md (the tables of bench/README.md). The images need root, a loop
# device, mkfs.btrfs (btrfs-progs) and mkfs.xfs (xfsprogs); a file system that cannot be made or
# mounted is reported as not measured. Never part of ./build.sh test.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/tmp/dorvane-bench
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then dir=$1; shift; fi
systems=machine,btrfs,xfs
sizes=1k,10k,100k,4x128M
cli=
passed=()
while [ $# -gt 0 ]; do
  case $1 in
    --fs) systems=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --sizes) sizes=$2; passed+=("$1" "$2"); shift 2 ;;
    --repeat | --repeat-large) passed+=("$1" "$2"); shift 2 ;;
    --count-all) passed+=("$1"); shift ;;
    *) echo "whole_process.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in strace python3; do
  command -v "$tool" >/dev/null || { echo "whole_process.sh: $tool is missing (see bench/README.md)" >&2; exit 2; }
done

if [ -z "$cli" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j 2 --target dorvane-cli
  cli=build/bench/bin/dorvane-cli
fi
cli=$(realpath "$cli")
bench/fixtures.sh "$dir" >/dev/null
dir=$(cd "$dir" && pwd)
# Four of the eight large files, as links to them.
if [ ! -f "$dir/large4/.complete" ]; then
  rm -rf "$dir/large4" && mkdir "$dir/large4"
  for i in 1 2 3 4; do ln "$dir/large/pack-$i.pak" "$dir/large4/"; done
  touch "$dir/large4/.complete"
fi

csv=$dir/whole_process.csv
rm -f "$csv" "$csv.counts"
mounted=()
cleanup() { for m in "${mounted[@]}"; do umount "$m" || true; done; }
trap cleanup EXIT

echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
IFS=, read -ra chosen <<<"$systems"
for fs in "${chosen[@]}"; do
  case $fs in
    machine)
      name="$(findmnt -no FSTYPE -T "$dir") (machine)"
      python3 bench/whole_process.py run --cli "$cli" --fs "$name" --sources "$dir" --work "$dir/whole-work" \
        --csv "$csv" "${passed[@]}"
      rm -rf "$dir/whole-work"
      continue ;;
    btrfs) mkfs=(mkfs.btrfs -q -f) ;;
    xfs) mkfs=(mkfs.xfs -q -f -m reflink=1) ;;
    *) echo "whole_process.sh: unknown file system $fs" >&2; exit 2 ;;
  esac
  image=$dir/whole-$fs.img
  mount_point=$dir/whole-$fs
  why=
  if ! command -v "${mkfs[0]}" >/dev/null; then
    why="${mkfs[0]} is not installed"
  elif [ ! -f "$image.complete" ]; then
    rm -f "$image" && truncate -s 8G "$image"
    "${mkfs[@]}" "$image" >/dev/null 2>&1 || why="${mkfs[0]} failed"
  fi
  mkdir -p "$mount_point"
  if [ -z "$why" ] && ! mountpoint -q "$mount_point"; then
    if mount -o loop "$image" "$mount_point" 2>/dev/null; then mounted+=("$mount_point"); else why="no loop mount here"; fi
  fi
  if [ -n "$why" ]; then
    echo "  $fs: not measured ($why)"
    python3 bench/whole_process.py skip --fs "$fs (loop)" --why "$why" --csv "$csv"
    continue
  fi
  # The sources lie on the image too, so that both tools can share their blocks: those of the
  # sizes asked for, each copied once.
  mkdir -p "$mount_point/src"
  IFS=, read -ra wanted <<<"$sizes"
  for size in "${wanted[@]}"; do
    case $size in 1k) folder=small ;; 10k) folder=lib-10k ;; 100k) folder=scale-100k ;; tree100k) folder=tree-100k ;; 4x128M) folder=large4 ;;
      *) echo "whole_process.sh: unknown size $size" >&2; exit 2 ;; esac
    [ -f "$mount_point/src/$folder/.copied" ] && continue
    rm -rf "${mount_point:?}/src/$folder"
    cp -r --reflink=never "$dir/$folder" "$mount_point/src/"
    touch "$mount_point/src/$folder/.copied"
  done
  sync -f "$mount_point"
  touch "$image.complete"
  python3 bench/whole_process.py run --cli "$cli" --fs "$fs (loop)" --sources "$mount_point/src" \
    --work "$mount_point/work" --csv "$csv" "${passed[@]}"
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/whole_process.py table "$csv" | tee "$dir/whole_process.md"
