#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those that are missing.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

# qt6-base-dev brings Qt 6 Widgets and Test, the xcb and offscreen platforms and fontconfig; its
# CMake files look for OpenGL's headers (libgl-dev).
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev libgl-dev)
case "${1:-test}" in
  run) ;;
  test) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
