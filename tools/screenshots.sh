#!/usr/bin/env bash
# Pictures of every form of the program under Wine with a Windows version set in the prefix
# (default win98): the main window, the settings dialog, the report of invalid files and the
# About box, as PNG files in build/win32/screenshots-VERSION/. Needs the win32 build.
#   tools/screenshots.sh [VERSION]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=${1:-win98}
bin=$root/build/win32/bin
driver=$bin/nemuris-driver.exe
out=$root/build/win32/screenshots-$version
export NEMURIS_WINDOWS_VERSION=$version
export WINEPREFIX=$root/build/win32/wineprefix-shots-$version WINEARCH=win32 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES=mscoree,mshtml=
"$root/tools/wine-prefix.sh" "$WINEPREFIX"
mkdir -p "$out" "$WINEPREFIX/drive_c/nemuris-shots"
cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$WINEPREFIX/drive_c/nemuris-shots/"
. "$root/tools/virtual-display.sh"
start_virtual_display
trap 'wineserver -k 2>/dev/null || true; kill $VIRTUAL_DISPLAY_PID 2>/dev/null || true' EXIT
drive() { wine "$driver" "$@" >/dev/null 2>&1; }
shot() { sleep 1; "$root/tools/screenshot.sh" "$1" "$out/$2.png"; echo "$out/$2.png"; }

# A machine already set up, whose preset list names one file that is not there.
wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null
rm -f "$WINEPREFIX/drive_c/Config.sys"
wine 'C:\nemuris-shots\nemuris.exe' >/dev/null 2>&1 &
program=$!
drive wait 'ねむりす' 90
shot 'ねむりす' main-window
drive menu 'ねむりす' MnuSettingOpen
drive wait 'オプション' 30
shot 'オプション' settings
drive close 'オプション'
drive menu 'ねむりす' MnuAbout
drive wait 'バージョン情報' 30
shot 'バージョン情報' about
drive close 'バージョン情報'
drive menu 'ねむりす' MnuListTest
drive wait '不正なファイル' 60
shot '不正なファイル' report
drive close '不正なファイル'
sleep 1
drive close 'ねむりす'
drive answer '保存しますか' 'いいえ(&N)' 3 || true
wait "$program" || true
