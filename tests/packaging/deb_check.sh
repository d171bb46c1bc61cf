#!/usr/bin/env bash
# The Debian package, checked with Debian's own tools:
#   deb_check.sh build      CPACK BUILD_DIR WORK_DIR   build the package into WORK_DIR
#   deb_check.sh lintian    WORK_DIR                   lintian finds no error or warning in it
#   deb_check.sh fresh-root WORK_DIR VERSION           installed into a fresh root, the command line
#                                                      runs there, and removing it leaves nothing
# Exit code 77 means skipped (CTest's SKIP_RETURN_CODE).
set -euo pipefail

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
  done
}

the_package() {
  local packages=("$1"/dorvane_*_amd64.deb)
  [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single dorvane_*_amd64.deb in $1"
  echo "${packages[0]}"
}

build() {
  local cpack=$1 build_dir=$2 work=$3
  need dpkg-shlibdeps file
  rm -rf "$work"
  mkdir -p "$work"
  "$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack could not build the package"
  }
  local package
  package=$(the_package "$work")
  dpkg-deb --info "$package"
  dpkg-deb --contents "$package"
}

run_lintian() {
  local package
  need lintian
  package=$(the_package "$1")
  # Errors and warnings fail; the notes lintian only offers as information are shown.
  lintian --info --display-info --fail-on error,warning "$package"
}

# The path under which dpkg knows a file on a system whose /lib may be a link to /usr/lib.
owner_of() {
  local path=$1 candidates=() real
  real=$(readlink -f "$path")
  for candidate in "$path" "$real"; do
    candidates+=("$candidate" "${candidate#/usr}" "/usr$candidate")
  done
  # One query for all the spellings: dpkg-query prints a line for each it knows.
  local owner
  owner=$(dpkg-query -S "${candidates[@]}" 2>/dev/null | head -n 1 || true)
  [ -n "$owner" ] || return 1
  echo "${owner%%:*}"
}

# True when a Depends field names the package (with or without a version, or as an alternative).
depends_on() {
  local package=$1 entry
  local -a entries
  IFS=',|' read -ra entries <<<"$2"
  for entry in "${entries[@]}"; do
    read -r entry _ <<<"$entry"
    [ "$entry" = "$package" ] && return 0
  done
  return 1
}

# Every library a program names itself must come from a package that the package depends on.
check_dependencies() {
  local program=$1 depends=$2
  local needed
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || fail "$program names no libraries"
  for soname in $needed; do
    local path package
    path=$(ldd "$program" | awk -v name="$soname" '$1 == name { print $3 }')
    [ -n "$path" ] || fail "$soname of $program is not found on this system"
    package=$(owner_of "$path") || fail "no package holds $path"
    package=${package%%,*}
    depends_on "$package" "$depends" ||
      fail "$(basename "$program") needs $soname from $package, which Depends does not name: $depends"
  done
}

# Every entry below the root but dpkg's own database, with its kind and mode.
listing() {
  (cd "$1" && find . -path ./var/lib/dpkg -prune -o -printf '%y %m %p\n' | sort)
}

fresh_root() {
  local work=$1 version=$2
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing into a fresh root and changing into it needs root"
    exit 77
  fi
  need dpkg dpkg-deb dpkg-query readelf ldd chroot
  local package root depends
  package=$(the_package "$work")
  root=$work/root
  rm -rf "$root" "$work/unpacked"
  depends=$(dpkg-deb --field "$package" Depends)
  echo "Depends: $depends"

  # The programs as packaged, to read what they need.
  dpkg-deb --extract "$package" "$work/unpacked"
  for program in "$work"/unpacked/usr/bin/*; do
    check_dependencies "$program" "$depends"
  done

  # A fresh root: an empty dpkg database, and the loader and libraries of the command line (libc6,
  # libstdc++6, libgcc-s1 and no more, as the check above shows), copied from this system as a
  # minimal Debian system has them. The window's Qt libraries are left out: it is not started.
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  : >"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/available"
  local libraries
  libraries=$(ldd "$work/unpacked/usr/bin/dorvane-cli" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }')
  for library in $libraries; do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
  done
  listing "$root" >"$work/before.txt"

  # Installed as on a system that lacks the window's libraries: the dependencies are not met there.
  dpkg --root="$root" --log="$work/dpkg.log" --force-depends --install "$package" ||
    fail "dpkg could not install the package into $root"
  dpkg-query --admindir="$root/var/lib/dpkg" --show --showformat='${Status}\n' dorvane | grep -qx 'install ok installed' ||
    fail "dpkg does not record the package as installed"
  listing "$root" >"$work/installed.txt"
  (cd "$work/unpacked" && find . -mindepth 1 -printf '%y %m %p\n' | sort) >"$work/contents.txt"
  comm -13 "$work/before.txt" "$work/installed.txt" >"$work/added.txt"
  comm -13 "$work/before.txt" "$work/contents.txt" >"$work/expected-added.txt"
  diff -u "$work/expected-added.txt" "$work/added.txt" || fail "the installed files are not the package's"
  for file in usr/bin/dorvane usr/bin/dorvane-cli usr/share/applications/dorvane.desktop \
    usr/share/icons/hicolor/32x32/apps/dorvane.png usr/share/icons/hicolor/128x128/apps/dorvane.png \
    usr/share/metainfo/org.dorvane.dorvane.metainfo.xml usr/share/man/man1/dorvane-cli.1.gz \
    usr/share/man/man1/dorvane.1.gz usr/share/doc/dorvane/copyright usr/share/doc/dorvane/changelog.gz; do
    [ -f "$root/$file" ] || fail "the package installs no /$file"
  done

  local shown
  shown=$(chroot "$root" /usr/bin/dorvane-cli --version) || fail "dorvane-cli --version did not run in the fresh root"
  [ "$shown" = "dorvane-cli $version" ] || fail "dorvane-cli --version shows \"$shown\", not \"dorvane-cli $version\""
  echo "in the fresh root: $shown"

  dpkg --root="$root" --log="$work/dpkg.log" --purge dorvane || fail "dpkg could not remove the package"
  listing "$root" >"$work/after.txt"
  diff -u "$work/before.txt" "$work/after.txt" || fail "removing the package left the root changed (- before, + after)"
  if dpkg-query --admindir="$root/var/lib/dpkg" --show dorvane >/dev/null 2>&1; then
    fail "dpkg still knows the package after its removal"
  fi
  local leftovers
  leftovers=$(find "$root/var/lib/dpkg/info" -name 'dorvane.*')
  [ -z "$leftovers" ] || fail "dpkg's database keeps: $leftovers"
  echo "installed, run and removed without a trace"
}

case "${1:-}" in
  build) build "$2" "$3" "$4" ;;
  lintian) run_lintian "$2" ;;
  fresh-root) fresh_root "$2" "$3" ;;
  *)
    echo "usage: $0 build CPACK BUILD_DIR WORK_DIR | lintian WORK_DIR | fresh-root WORK_DIR VERSION" >&2
    exit 2
    ;;
esac
