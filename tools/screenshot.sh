#!/usr/bin/env bash
# Saves a picture of one of the program's windows, found by its caption, as the X display
# shows it. Run it beside a program started by tools/run.sh or a test (same DISPLAY and
# WINEPREFIX).
#   tools/screenshot.sh CAPTION OUT.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
caption=$1
out=$2
driver=$root/build/win32/bin/nemuris-driver.exe
read -r x y w h < <(wine "$driver" rect "$caption" | tr -d '\r')
import -window root -crop "${w}x${h}+${x}+${y}" "$out"
