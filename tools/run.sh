#!/usr/bin/env bash
# Builds Nemuris and starts it under Wine in a Japanese locale, in its own Wine prefix
# (build/win32/wineprefix-run) that holds the system files a new user would back up and a D:
# drive for the backups. Without a display it runs on a virtual one, saves a screenshot of the
# main window, closes the program and prints the screenshot's path.
#   tools/run.sh [LIST FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/install-deps.sh
# The i486 cross compilers of what ships: built once per machine, then reused.
tools/toolchain.sh >/dev/null
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(nproc)" --target nemuris Unlha32 nemuris_help nemuris-driver >/dev/null

prefix=$root/build/win32/wineprefix-run
tools/wine-prefix.sh "$prefix"
app="$prefix/drive_c/Program Files/Nemuris"
mkdir -p "$app"
cp build/win32/bin/nemuris.exe build/win32/bin/Unlha32.dll build/win32/bin/Nemuris.hlp "$app/"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=mscoree,mshtml=
exe='C:\Program Files\Nemuris\nemuris.exe'
driver=$root/build/win32/bin/nemuris-driver.exe

if [ -n "${DISPLAY:-}" ] && [ -z "${NEMURIS_HEADLESS:-}" ]; then
  exec wine "$exe" "$@"
fi

# No display: a virtual one, a look at the main window, then an orderly close.
. tools/virtual-display.sh
start_virtual_display
trap 'kill $VIRTUAL_DISPLAY_PID 2>/dev/null || true' EXIT
wine "$exe" "$@" >/dev/null 2>&1 &
program=$!
if ! wine "$driver" wait 'ねむりす' 90; then
  echo "run: the main window did not appear; message boxes on screen:" >&2
  wine "$driver" boxes >&2 || true
  exit 1
fi
# A first start asks for the machine type and opens the settings on their machine page; leave
# them unchanged (the close box) so that the window itself shows.
if wine "$driver" answer 'はじめに機種設定' OK 3 >/dev/null 2>&1; then
  sleep 1
  wine "$driver" close 'オプション' >/dev/null 2>&1 || true
fi
sleep 2
shot=$root/build/win32/nemuris-main-window.png
tools/screenshot.sh 'ねむりす' "$shot"
wine "$driver" close 'ねむりす' >/dev/null
wine "$driver" answer '保存しますか' 'いいえ(&N)' 3 >/dev/null 2>&1 || true
wait "$program" || true
wineserver -k 2>/dev/null || true
echo "$shot"
