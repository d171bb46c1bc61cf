#!/usr/bin/env bash
# Takes docs/windows-window.png, the picture of the Windows program in the README: the program
# under Wine on a virtual display, after build.sh has built the Windows presets.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=win32
[ "$(build/win32/wine-run build/win32/bin/wine_probe.exe 2>/dev/null | tr -d '\r' || true)" = 32 ] || preset=win64
run=build/$preset/wine-run
picture=build/$preset/window.bmp
progress=build/$preset/progress.bmp

# The server takes the display when it starts: one of this display's own.
"$run" --stop
xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
  '$run' --start &&
  '$run' build/$preset/bin/window_screenshot.exe 'Z:$PWD/$picture' &&
  '$run' build/$preset/bin/window_screenshot.exe --progress 'Z:$PWD/$progress'
  status=\$?
  '$run' --stop
  exit \$status"
mkdir -p docs
python3 scripts/bmp-to-png.py "$picture" docs/windows-window.png
python3 scripts/bmp-to-png.py "$progress" docs/windows-progress.png
echo "docs/windows-window.png docs/windows-progress.png"
