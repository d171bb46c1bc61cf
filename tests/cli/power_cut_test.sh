#!/usr/bin/env bash
# dorvane-cli cut off by a power cut: the FA directory lies on a loop-mounted XFS image (with and
# without reflink) or an ext4 image; add, add over an installed lib, uninstall, change, relocate,
# and the add and the uninstall of a lib in folders are each killed at an even sample of their
# system calls (a quarter as many for the lib in folders; strace's signal injection at the nth
# call of its kind), and the file system is shut down at once without flushing its log, which
# loses what the page cache held as a power cut does. Each operation is also run to its end and the
# file system shut down the moment it reported. After mounting the image again:
#   - no original is lost: each is in its place or in dorvane.bak, byte for byte;
#   - every fingerprint in dorvane.sum names a recorded path whose file matches it (or is gone);
#   - an operation that reported success is whole on the disk;
#   - a relocate run again finishes a cut-off one;
#   - an uninstall then succeeds and leaves the FA directory exactly as before the first install,
#     with no changed version kept aside.
# Usage: power_cut_test.sh DORVANE_CLI [MOMENTS_PER_OPERATION]
# Exits 77 (skipped) where the machine cannot loop-mount images.
set -euo pipefail

cli=$(readlink -f "$1")
moments=${2:-${DORVANE_POWER_CUT_MOMENTS:-16}}
parallel=${DORVANE_POWER_CUT_JOBS:-4}

skip() {
  echo "SKIPPED: $*; the power-cut test needs root, loop devices, mkfs.xfs, mkfs.ext4, xfs_io and strace"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "not root"
for tool in losetup blkid mkfs.xfs mkfs.ext4 xfs_io strace mount umount sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing"
done

work=$(mktemp -d /var/tmp/dorvane-power-cut.XXXXXX)
cleanup() {
  for m in "$work"/mnt.*; do
    [ -d "$m" ] && mountpoint -q "$m" && umount -l "$m" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

make_image() {  # kind image
  # XFS takes no less than 300 MB; the images are sparse.
  if [ "$1" = ext4 ]; then truncate -s 64M "$2"; else truncate -s 320M "$2"; fi
  case $1 in
    xfs) mkfs.xfs -q -f -m reflink=0 "$2" ;;
    xfs-reflink) mkfs.xfs -q -f -m reflink=1 "$2" ;;
    ext4) mkfs.ext4 -q -F "$2" ;;
  esac
}

# Copies of one XFS image share its UUID, which XFS refuses to mount twice without nouuid.
mount_image() {  # image mount point
  local options=loop
  [ "$(blkid -o value -s TYPE "$1")" = xfs ] && options=loop,nouuid
  mount -o "$options" "$1" "$2"
}

probe=$work/probe.img
make_image ext4 "$probe"
mkdir -p "$work/mnt.probe"
mount -o loop "$probe" "$work/mnt.probe" 2>/dev/null || skip "this machine cannot mount a loop image"
xfs_io -x -c shutdown "$work/mnt.probe" 2>/dev/null || { umount "$work/mnt.probe"; skip "xfs_io cannot shut down ext4 here"; }
umount "$work/mnt.probe"
rm -f "$probe"

# Every entry below a directory: its path, kind, size, mode, modification time and content hash.
snapshot() {  # directory
  (cd "$1" && find . -mindepth 1 -printf '%p %y %s %m %T@\n' | LC_ALL=C sort | while read -r path kind rest; do
    if [ "$kind" = f ]; then
      echo "$path $kind $rest $(sha256sum <"$path" | cut -c1-16)"
    else
      echo "$path $kind"
    fi
  done)
}

# The fixture, on the image: originals in FA and in a folder of it, lib A (some originals replaced,
# a read-only file, a large file), lib B (over some of lib A's files and other originals) and lib T
# in folders (over an original in FA's folder, into new folders three deep).
random_file() {  # path bytes
  head -c "$2" /dev/urandom >"$1"
  touch -d "@$((1500000000 + RANDOM))" "$1"
}
make_fixture() {  # mount point
  local m=$1 i
  mkdir -p "$m/FA/maps" "$m/libA" "$m/libB" "$m/libT/maps/new/deep" "$m/libT/textures"
  for i in $(seq -w 1 12); do random_file "$m/FA/o$i.dat" $((1500 + 97 * 10#$i)); done
  for i in 1 2 3; do random_file "$m/FA/maps/m$i.map" $((1200 + 31 * i)); done
  for i in $(seq -w 1 5); do random_file "$m/libA/o$i.dat" 3000; done
  for i in $(seq -w 1 25); do random_file "$m/libA/a$i.pak" $((2000 + 61 * 10#$i)); done
  random_file "$m/libA/big.pak" $((9 * 1024 * 1024))
  random_file "$m/libA/locked.cfg" 700
  chmod 444 "$m/libA/locked.cfg"
  for i in $(seq -w 4 8); do random_file "$m/libB/o$i.dat" 2500; done
  for i in $(seq -w 1 5); do random_file "$m/libB/a$i.pak" 1800; done
  for i in $(seq -w 1 20); do random_file "$m/libB/b$i.pak" $((1000 + 53 * 10#$i)); done
  random_file "$m/libT/top.pak" 900
  random_file "$m/libT/maps/m2.map" 1400
  for i in 1 2 3; do random_file "$m/libT/maps/new/deep/n$i.map" $((800 + 17 * i)); done
  random_file "$m/libT/textures/t.dds" 5000
}

# The operations: the state each starts from, and its arguments.
operations=(add add-over uninstall change relocate add-tree uninstall-tree)
start_state() {
  case $1 in
    add | add-tree) echo fresh ;;
    relocate) echo moved ;;
    uninstall-tree) echo tree-installed ;;
    *) echo installed ;;
  esac
}
fa_of() {  # operation mount point
  if [ "$1" = relocate ]; then echo "$2/FAmoved"; else echo "$2/FA"; fi
}
arguments() {  # operation mount point
  local m=$2
  case $1 in
    add) echo add "$m/FA" "$m/libA" ;;
    add-over) echo add "$m/FA" "$m/libB" ;;
    uninstall) echo uninstall "$m/FA" ;;
    change) echo change "$m/FA" "$m/libB" ;;
    relocate) echo relocate "$m/FAmoved" ;;
    add-tree) echo add --tree "$m/FA" "$m/libT" ;;
    uninstall-tree) echo uninstall "$m/FA" ;;
  esac
}

# The start images of one file system kind, and what FA held before the first install. The
# mount point is the same path for every run of a kind, so that the record's paths hold.
prepare_kind() {  # kind
  local kind=$1 m=$work/mnt.$kind.prepare
  mkdir -p "$m"
  make_image "$kind" "$work/$kind.fresh.img"
  mount_image "$work/$kind.fresh.img" "$m"
  make_fixture "$m"
  snapshot "$m/FA" >"$work/$kind.before"
  snapshot "$m/libA" >"$work/$kind.libA"
  snapshot "$m/libB" >"$work/$kind.libB"
  snapshot "$m/libT" >"$work/$kind.libT"
  umount "$m"
  rmdir "$m"
}

failures=$work/failures
: >"$failures"
fail() {  # run text
  echo "FAIL [$1] $2" >>"$failures"
}

# What a lib's files are in FA, by name, as the lib holds them.
expect_lib_whole() {  # run fa lib-snapshot
  local run=$1 fa=$2 path kind size mode time hash
  while read -r path kind size mode time hash; do
    [ "$kind" = f ] || continue
    local now
    now=$(cd "$fa" && stat -c '%s' "$path" 2>/dev/null && sha256sum <"$path" | cut -c1-16) || now=missing
    [ "$now" = "$size"$'\n'"$hash" ] || fail "$run" "$path is not whole after the operation reported success (size, hash: $(echo $now))"
  done <"$3"
}

# The promise that holds at every moment.
check_promise() {  # run kind fa
  local run=$1 kind=$2 fa=$3 path rest hash
  # Originals: in place or in the backup, byte for byte.
  while read -r path kind_ size mode time hash; do
    [ "$kind_" = f ] || continue
    local here backup
    here=$( (cd "$fa" && sha256sum <"$path" 2>/dev/null | cut -c1-16) || true)
    backup=$( (cd "$fa/dorvane.bak" 2>/dev/null && sha256sum <"$path" 2>/dev/null | cut -c1-16) || true)
    [ "$here" = "$hash" ] || [ "$backup" = "$hash" ] || fail "$run" "original $path lost"
  done <"$work/$kind.before"
  # Fingerprints: of recorded paths, true of what stands there.
  [ -f "$fa/dorvane.sum" ] || return 0
  local recorded
  recorded=$(tr -d '\r' <"$fa/dorvane.dat" 2>/dev/null || true)
  while read -r size time path; do
    case $size in ''|*[!0-9]*) continue ;; esac
    case $path in "$fa"/*) ;; *) continue ;; esac  # a relocation's old place
    # A relocation notes the fingerprints at the new place before the record names it.
    grep -qxF -- "$path" <<<"$recorded" || grep -qxF -- "${path/\/FAmoved\//\/FA\/}" <<<"$recorded" ||
      fail "$run" "fingerprint of $path, which is not recorded"
    [ -e "$path" ] || continue
    local now
    now="$(stat -c '%s %.9Y' "$path" | tr -d .)"
    [ "$now" = "$size $time" ] || fail "$run" "fingerprint $size $time of $path, but the file is $now"
  done < <(tr -d '\r' <"$fa/dorvane.sum")
}

# After the final uninstall: FA as before the first install, apart from the empty record.
check_restored() {  # run kind fa
  local run=$1 kind=$2 fa=$3
  local after
  after=$(snapshot "$fa" | grep -v -e '^\./dorvane\.dat f 0 ' -e '^\./dorvane\.sum f 0 ')
  if [ "$after" != "$(cat "$work/$kind.before")" ]; then
    fail "$run" "FA is not as before after the uninstall: $(diff <(echo "$after") "$work/$kind.before" | head -8 | tr '\n' '|')"
  fi
}

# Every run of a slot mounts its image at the slot's mount point, the one its start images were
# made at: the record holds absolute paths. Runs in different slots go at the same time.
slot_mount() { echo "$work/mnt.slot$1"; }

prepare_start() {  # kind state slot
  local kind=$1 state=$2 mp
  mp=$(slot_mount "$3")
  local image=$work/$kind.$state.$3.img
  cp --sparse=always "$work/$kind.fresh.img" "$image"
  mount_image "$image" "$mp"
  case $state in
    installed) "$cli" add "$mp/FA" "$mp/libA" >/dev/null ;;
    moved) "$cli" add "$mp/FA" "$mp/libA" >/dev/null && mv "$mp/FA" "$mp/FAmoved" ;;
    tree-installed) "$cli" add --tree "$mp/FA" "$mp/libT" >/dev/null ;;
  esac
  umount "$mp"
}

# One run: the operation from its start image, cut off at a moment ("done": after it reported).
run_one() {  # kind operation moment(syscall:nth or done) slot
  local kind=$1 op=$2 moment=$3 slot=$4
  local id="$kind.$op.${moment//:/-}"
  local mp
  mp=$(slot_mount "$slot")
  local image=$work/run.$slot.img
  cp --sparse=always "$work/$kind.$(start_state "$op").$slot.img" "$image"
  mount_image "$image" "$mp"
  local fa args code=0
  fa=$(fa_of "$op" "$mp")
  args=$(arguments "$op" "$mp")
  if [ "$moment" = done ]; then
    # shellcheck disable=SC2086
    "$cli" $args >"$work/out.$slot" 2>&1 || code=$?
  else
    # shellcheck disable=SC2086
    # strace ends as the program ends: killed.
    (strace -qq -o /dev/null -e trace="${moment%%:*}" -e inject="${moment%%:*}:signal=SIGKILL:when=${moment##*:}" \
      "$cli" $args >"$work/out.$slot" 2>&1) 2>/dev/null || code=$?
  fi
  # The power cut: what the page cache held and the log had not written is lost.
  xfs_io -x -c shutdown "$mp"
  umount "$mp"
  mount_image "$image" "$mp"
  local run="$kind $op at $moment"
  if [ "$moment" = done ]; then
    if [ $code -ne 0 ]; then
      fail "$run" "the operation failed without a power cut: $(head -3 "$work/out.$slot" | tr '\n' '|')"
    else
      case $op in
        add) expect_lib_whole "$run" "$fa" "$work/$kind.libA" ;;
        add-tree) expect_lib_whole "$run" "$fa" "$work/$kind.libT" ;;
        uninstall-tree) check_restored "$run" "$kind" "$fa" ;;
        add-over | change) expect_lib_whole "$run" "$fa" "$work/$kind.libB" ;;
        uninstall) check_restored "$run" "$kind" "$fa" ;;
        relocate)
          if tr -d '\r' <"$fa/dorvane.dat" | grep -v -e "^$fa/" -e '^$' | grep -q .; then
            fail "$run" "dorvane.dat names old paths after relocate"
          fi
          if tr -d '\r' <"$fa/dorvane.sum" | awk '{print $3}' | grep -v -e "^$fa/" -e '^$' | grep -q .; then
            fail "$run" "dorvane.sum names old paths after relocate"
          fi
          ;;
      esac
    fi
  fi
  check_promise "$run" "$kind" "$fa"
  if [ "$op" = relocate ]; then
    local again=0
    "$cli" relocate "$fa" >"$work/out.$slot" 2>&1 || again=$?
    [ $again -eq 0 ] || fail "$run" "relocate run again failed: $(head -3 "$work/out.$slot" | tr '\n' '|')"
    if [ -f "$fa/dorvane.sum" ] && tr -d '\r' <"$fa/dorvane.sum" | awk '{print $3}' | grep -v -e "^$fa/" -e '^$' | grep -q .; then
      fail "$run" "dorvane.sum still names old paths after relocate ran again"
    fi
  fi
  local undone=0 nothing_recorded=false
  # Cut off before its record existed, an add leaves nothing installed, and the uninstall says so
  # with exit code 1, changing nothing.
  [ ! -e "$fa/dorvane.dat" ] && [ ! -e "$fa/dorvane.bak" ] && nothing_recorded=true
  "$cli" uninstall "$fa" >"$work/out.$slot" 2>&1 || undone=$?
  if [ $undone -eq 1 ] && $nothing_recorded && grep -q "nichts installiert" "$work/out.$slot"; then
    check_restored "$run" "$kind" "$fa"
  elif [ $undone -ne 0 ]; then
    fail "$run" "the uninstall after the power cut failed: $(head -3 "$work/out.$slot" | tr '\n' '|')"
  else
    check_restored "$run" "$kind" "$fa"
  fi
  umount "$mp"
  rm -f "$image"
}

# The system calls of an operation, in order, as name:nth, from its first look at the image on
# (not the program's loading).
calls_of() {  # kind operation
  local kind=$1 op=$2 mp trace=$work/trace
  mp=$(slot_mount 0)
  cp --sparse=always "$work/$kind.$(start_state "$op").0.img" "$work/trace.img"
  mount_image "$work/trace.img" "$mp"
  # shellcheck disable=SC2046
  strace -qq -o "$trace" "$cli" $(arguments "$op" "$mp") >/dev/null 2>&1 || true
  umount "$mp"
  rm -f "$work/trace.img"
  awk -v mp="$mp" '
    /^[a-z_0-9]+\(/ { name = substr($0, 1, index($0, "(") - 1); count[name]++
                      if (!begun && index($0, mp) == 0) next
                      begun = 1; print name ":" count[name] }' "$trace"
}

# An even sample of `moments` of a list, the last call included.
sample() {  # count
  awk -v n="$1" '{ line[NR] = $0 } END { if (NR == 0) exit; for (i = 1; i <= n; i++) { at = int(i * NR / n); if (at < 1) at = 1; if (!seen[at]++) print line[at] } }'
}

kinds=(xfs xfs-reflink ext4)
echo "power-cut test on ${kinds[*]}: ${operations[*]}, $moments moments each and the moment after done"
for slot in $(seq 0 $((parallel - 1))); do mkdir -p "$(slot_mount "$slot")"; done
jobs_file=$work/jobs
: >"$jobs_file"
for kind in "${kinds[@]}"; do
  prepare_kind "$kind"
  for slot in $(seq 0 $((parallel - 1))); do
    for state in fresh installed moved tree-installed; do
      [ "$state" = fresh ] && { cp --sparse=always "$work/$kind.fresh.img" "$work/$kind.fresh.$slot.img"; continue; }
      prepare_start "$kind" "$state" "$slot"
    done
  done
  for op in "${operations[@]}"; do
    echo "$kind $op done" >>"$jobs_file"
    # The lib in folders repeats the flat runs at depth: a quarter of the moments show its folders.
    count=$moments
    case $op in *-tree) count=$(( (moments + 3) / 4 )) ;; esac
    calls_of "$kind" "$op" | sample "$count" | sed "s/^/$kind $op /" >>"$jobs_file"
  done
done

total=$(wc -l <"$jobs_file")
echo "power-cut test: $total runs, $parallel at a time"
slot=0
while read -r kind op moment; do
  # The shell's word of each program killed is no news here.
  run_one "$kind" "$op" "$moment" "$slot" 2>>"$work/noise" &
  slot=$((slot + 1))
  if [ "$slot" -eq "$parallel" ]; then
    wait
    slot=0
  fi
done <"$jobs_file"
wait

if [ -s "$failures" ]; then
  sort -u "$failures" | head -60
  echo "power-cut test: $(sort -u "$failures" | wc -l) failures in $total runs"
  exit 1
fi
echo "power-cut test: $total runs, the promise held in each"
