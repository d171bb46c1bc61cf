#!/usr/bin/env bash
# The two ways into the project:
#   ./build.sh run    build the program and start it
#   ./build.sh test   build everything and run every test
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

build_and_test() {
  local preset=$1
  echo "== $preset: configure, build, test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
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
    echo "== all tests passed"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
