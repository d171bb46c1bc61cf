#!/usr/bin/env bash
# The two ways into the project:
#   ./build.sh run    build the program and start it
#   ./build.sh test   build everything and run every test, the Windows build's under Wine
set -euo pipefail
# The program keeps its settings file in the directory it is started in: the caller's.
start_dir=$PWD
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

# Each fuzzer runs for a bounded time from its seed corpus in fuzz/corpus/<name>/; what it finds
# new goes to build/fuzz/corpus/<name>/, a crashing input to build/fuzz/.
run_fuzzers() {
  local seconds=${DORVANE_FUZZ_SECONDS:-25}
  echo "== fuzz: configure, build, run each fuzzer for ${seconds}s"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  for seeds in fuzz/corpus/*/; do
    local name
    name=$(basename "$seeds")
    mkdir -p "build/fuzz/corpus/$name"
    if ! "build/fuzz/bin/${name}_fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/${name}-" "build/fuzz/corpus/$name" "$seeds" 2>&1 | tail -n 12; then
      echo "== fuzz: $name found a failing input, kept in build/fuzz/${name}-*" >&2
      exit 1
    fi
  done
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
    # The shipped 32-bit programs, and the 64-bit build that stands in for them under Wine where
    # 32-bit code cannot run.
    build win32
    cmake --build --preset win32 --target package
    build win64
    scripts/test-windows.sh
    run_fuzzers
    echo "== all tests passed"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
