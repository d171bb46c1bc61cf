#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those that are missing.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

# qt6-base-dev brings Qt 6 Widgets and Test, the xcb and offscreen platforms and fontconfig; its
# CMake files look for OpenGL's headers (libgl-dev). The window needs a sans-serif face to stand in
# for "MS Sans Serif" where that is missing (fonts-dejavu-core).
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev libgl-dev fonts-dejavu-core)
windows=false
case "${1:-test}" in
  run) ;;
  test)
    packages+=(clang libclang-rt-14-dev)
    # The Debian package: CPack reads the programs' dependencies with dpkg-shlibdeps (dpkg-dev),
    # which needs file; Debian's checks of the package, its desktop file and its AppStream metadata.
    packages+=(dpkg-dev file lintian desktop-file-utils appstream)
    # The power-cut test: loop-mounted XFS and ext4 images, shut down with xfs_io, and the program
    # stopped at its nth system call by strace.
    packages+=(xfsprogs e2fsprogs util-linux mount strace)
    # The attack from outside on the shipped program: strace's fault injection, driven by Python.
    packages+=(python3)
    # The Windows build and Wine to test it: the mingw-w64 cross compilers, GoogleTest's sources
    # to build with them, 64-bit Wine and the 32-bit loader, and a display server for windows.
    # Wine's own fonts (MS Sans Serif, Marlett) and the Liberation fonts are only recommended by
    # Wine, and recommendations are not installed here; the window tests measure those fonts.
    # The window's messages are tested at the code pages 932 and 936, for which the wrapper
    # around Wine makes Japanese and Chinese locales in the build tree from the locales package.
    packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine64 wine32:i386 fonts-wine
      fonts-liberation xvfb xauth locales)
    windows=true
    ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# 32-bit Wine comes from Debian's i386 architecture.
if $windows && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
