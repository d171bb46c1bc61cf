#!/usr/bin/env bash
# The two ways into the project:
#   ./build.sh run    build the program and start it
#   ./build.sh test   build everything and run every test
set -euo pipefail
# The program keeps its settings file in the directory it is started in: the caller's.
start_dir=$PWD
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
    cmake --build --preset linux -j "$jobs" --target dorvane dorvane-cli
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "Built build/linux/bin/dorvane, but there is no display to open its window on" >&2
      echo "(set DISPLAY or WAYLAND_DISPLAY, or try: xvfb-run ./build.sh run)." >&2
      exit 1
    fi
    program=$PWD/build/linux/bin/dorvane
    cd "$start_dir"
    exec "$program"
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
