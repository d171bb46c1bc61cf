#!/usr/bin/env bash
# Makes the benchmark's fixtures under one directory, never inside the repository:
#   bench/fixtures.sh [DIR]      (default /tmp/dorvane-bench)
#
#   DIR/small     1,000 files of 16 KiB
#   DIR/large     8 files of 128 MiB
#   DIR/many      100,000 empty files, for the listing
#   DIR/tree      10,000 subdirectories, for the directory tree's rebuild
#   DIR/scale-1k, DIR/lib-10k, DIR/scale-100k
#                 1,000, 10,000 and 100,000 files of 4 KiB, for the growth with the number of
#                 files and the command line's peak memory
#   DIR/tree-100k 100,000 files of 4 KiB in 10,000 folders (100 top folders of 100 folders, 10
#                 files each, three levels deep), for the install of a lib with subfolders
#   DIR/empty     an empty lib
#   DIR/reflink.img  a btrfs (or XFS) image holding small/ and large/, where mkfs and a loop
#                    mount are allowed; bench/run.sh mounts it at DIR/reflink
# The file contents are random, so that no file system can compress or deduplicate them.
# About 1.6 GiB on the disk, and 1.1 GiB in the image.
set -euo pipefail

dir=${1:-/tmp/dorvane-bench}
repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
case "$dir/" in
  "$repo"/*) echo "fixtures.sh: $dir lies inside the repository; give a directory outside it" >&2; exit 2 ;;
esac

# Fills a new folder with `count` files of `size` random bytes, named PREFIXnnnnnSUFFIX.
random_files() {
  local folder=$1 count=$2 size=$3 prefix=$4 suffix=$5
  [ -f "$folder/.complete" ] && return
  rm -rf "$folder" && mkdir -p "$folder"
  head -c $((count * size)) /dev/urandom |
    (cd "$folder" && split -b "$size" -d -a 5 --additional-suffix="$suffix" - "$prefix")
  touch "$folder/.complete"
}

many_entries() {
  local folder=$1 count=$2 make=$3 prefix=$4
  [ -f "$folder/.complete" ] && return
  rm -rf "$folder" && mkdir -p "$folder"
  (cd "$folder" && seq -f "$prefix%06g" 1 "$count" | xargs "$make")
  touch "$folder/.complete"
}

echo "fixtures in $dir"
random_files "$dir/small" 1000 16384 tex- .dds
random_files "$dir/scale-1k" 1000 4096 file- .dat
random_files "$dir/lib-10k" 10000 4096 file- .dat
random_files "$dir/scale-100k" 100000 4096 file- .dat
if [ ! -f "$dir/large/.complete" ]; then
  rm -rf "$dir/large" && mkdir -p "$dir/large"
  for i in 1 2 3 4 5 6 7 8; do head -c $((128 * 1024 * 1024)) /dev/urandom >"$dir/large/pack-$i.pak"; done
  touch "$dir/large/.complete"
fi
if [ ! -f "$dir/tree-100k/.complete" ]; then
  rm -rf "$dir/tree-100k" "$dir/tree-flat"
  random_files "$dir/tree-flat" 100000 4096 file- .dat
  python3 - "$dir/tree-flat" "$dir/tree-100k" <<'MOVE'
import os, sys
flat, tree = sys.argv[1:]
for n in range(100000):
    folder = os.path.join(tree, f"maps-{n // 1000:02d}", f"area-{n // 10 % 100:02d}")
    os.makedirs(folder, exist_ok=True)
    os.rename(os.path.join(flat, f"file-{n:05d}.dat"), os.path.join(folder, f"file-{n:05d}.dat"))
MOVE
  rm -rf "$dir/tree-flat"
  touch "$dir/tree-100k/.complete"
fi
many_entries "$dir/many" 100000 touch file-
many_entries "$dir/tree" 10000 mkdir dir-
mkdir -p "$dir/empty"

# A small file system that can share blocks, on a loop device.
image="$dir/reflink.img"
mount_point="$dir/reflink"
if [ -f "$image.complete" ]; then
  echo "reflink image: ready"
  exit 0
fi
if command -v mkfs.btrfs >/dev/null; then
  mkfs=(mkfs.btrfs -q -f)
elif command -v mkfs.xfs >/dev/null; then
  mkfs=(mkfs.xfs -q -f -m reflink=1)
else
  echo "reflink image: skipped, neither mkfs.btrfs nor mkfs.xfs is installed (apt-get install btrfs-progs)"
  exit 0
fi
rm -f "$image"
truncate -s 4G "$image"
"${mkfs[@]}" "$image" >/dev/null
mkdir -p "$mount_point"
if ! mount -o loop "$image" "$mount_point" 2>/dev/null; then
  echo "reflink image: skipped, this machine does not allow a loop mount here (root and a loop device needed)"
  rm -f "$image"
  exit 0
fi
trap 'umount "$mount_point"' EXIT
cp -r --reflink=never "$dir/small" "$dir/large" "$mount_point/"
sync -f "$mount_point"
touch "$image.complete"
echo "reflink image: $image (${mkfs[0]#mkfs.})"
