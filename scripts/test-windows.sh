#!/usr/bin/env bash
# Runs the Windows tests under Wine, after build.sh has built the presets win32 and win64.
# The program ships for 32-bit Windows, so its 32-bit build is tested wherever this machine can
# execute 32-bit x86 code. Where it cannot (32-bit Wine then fails to start at all), the 64-bit
# build of the same sources, with the same Win32 calls, is tested under 64-bit Wine instead.
set -euo pipefail
cd "$(dirname "$0")/.."

probe=$(build/win32/wine-run build/win32/bin/wine_probe.exe 2>/dev/null | tr -d '\r' || true)
if [ "$probe" = 32 ]; then
  preset=win32
  echo "== Windows tests: the 32-bit build under Wine"
else
  preset=win64
  echo "== Windows tests: the 64-bit build under Wine, because this machine cannot execute 32-bit x86 code"
fi
ctest --preset "$preset"
