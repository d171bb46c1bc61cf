#!/usr/bin/env bash
# Runs the Windows tests under Wine, after build.sh has built the presets win32 and win64.
# The program ships for 32-bit Windows, so its 32-bit build is tested wherever this machine can
# execute 32-bit x86 code. Where it cannot (32-bit Wine then fails to start at all), the 64-bit
# build of the same sources, with the same Win32 calls, is tested under 64-bit Wine instead.
set -euo pipefail
cd "$(dirname "$0")/.."

probe=$(build/win32/wine-run build/win32/bin/wine_probe.exe 2>/dev/null | tr -d '\r' || true)
build/win32/wine-run --stop
if [ "$probe" = 32 ]; then
  preset=win32
  echo "== Windows tests: the 32-bit build under Wine"
else
  preset=win64
  echo "== Windows tests: the 64-bit build under Wine, because this machine cannot execute 32-bit x86 code"
fi

# The tests of the window need a display: a virtual one, with true colours. Wine's server and its
# desktop take the display when they start, so a server left over from an earlier run goes first,
# and the tests start their own inside the display's lifetime.
build/$preset/wine-run --stop
xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset "$preset"
