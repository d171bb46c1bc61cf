#!/usr/bin/env bash
# The two ways into the project:
#   ./build.sh run    build the program and start it
#   ./build.sh test   build everything and run every test, the Windows build's under Wine
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

build() {
  local preset=$1
  echo "== $preset: configure, build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

build_and_test() {
  local preset=$1
  build "$preset"
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs"
}

case "${1:-}" in
  run)
    scripts/install-deps.sh run
    cmake --preset linux >/dev/null
    cmake --build --preset linux -j "$jobs"
    echo "The window comes with the desktop program; until then this is the command-line companion."
    ;;
  test)
    scripts/install-deps.sh test
    build_and_test linux
    build_and_test asan
    # The shipped 32-bit programs, and the 64-bit build that stands in for them under Wine where
    # 32-bit code cannot run.
    build win32
    cmake --build --preset win32 --target package
    build win64
    scripts/test-windows.sh
    echo "== all tests passed"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
