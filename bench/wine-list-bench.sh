#!/usr/bin/env bash
# Bulk list changes in the shown main window under Wine, for one or more builds of the program:
#   open   the List menu's Open of a list file of 20,000 entries;
#   check  the check of a list of 32,767 entries in which three entries in four repeat another
#          (the list is loaded at start-up, the check runs from the List menu).
# For each it prints the seconds from the user's click to the result and the longest the window
# went without answering (a window that does not answer does not repaint either), for the check
# also when that longest wait began. With two
# builds it also prints the second's times as a fraction of the first's, measured in the same
# run on the same prefix. It asserts no time.
#   bench/wine-list-bench.sh [BIN-FOLDER...]     (default: build/win32/bin)
# Each BIN-FOLDER holds nemuris.exe and Unlha32.dll; the driver comes from build/win32/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bins=("$@")
[ ${#bins[@]} -gt 0 ] || bins=("$root/build/win32/bin")
driver=$root/build/win32/bin/nemuris-driver.exe
[ -f "$driver" ] || { echo "bench: build the win32 preset first" >&2; exit 1; }
export WINEPREFIX=$root/build/win32/wineprefix-bench WINEARCH=win32 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES=mscoree,mshtml=
"$root/tools/wine-prefix.sh" "$WINEPREFIX"
xvfb=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display=97
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$display"
  sleep 1
fi

# The fixture: 8,191 small files; a list of 20,000 entries to open; a list of 32,767 entries,
# each file four times over (three entries in four are repeats).
c=$WINEPREFIX/drive_c
data=$c/bench
if [ ! -f "$data/check.baklst" ]; then
  mkdir -p "$data"
  for i in $(seq 0 8190); do printf 'x' > "$data/f$i.txt"; done
  for i in $(seq 0 19999); do printf 'C:\\bench\\f%d.txt\r\n' $((i % 8191)); done > "$data/open.baklst"
  { for r in 0 1 2 3; do for i in $(seq 0 8190); do printf 'C:\\bench\\f%d.txt\r\n' "$i"; done; done
    printf 'C:\\bench\\f%d.txt\r\n' 0 1 2; } > "$data/check.baklst"
fi
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null 2>&1
app=$c/nemuris-bench
exe='C:\nemuris-bench\nemuris.exe'

# Starts the build, waits for its window, runs one driver measurement, ends the program.
measure() {
  local bin=$1; shift
  local list=$1; shift
  mkdir -p "$app"
  cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$app/"
  if [ -n "$list" ]; then wine "$exe" "$list" >/dev/null 2>&1 & else wine "$exe" >/dev/null 2>&1 & fi
  wine "$driver" wait 'ねむりす' 120 >/dev/null || { echo "bench: no main window" >&2; exit 1; }
  sleep 1
  wine "$driver" "$@" | tr -d '\r'
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

declare -a results
echo "build                                   open: s  stall s   check: s  stall s  (at s)"
for bin in "${bins[@]}"; do
  read -r os ol _ < <(measure "$bin" "" time-open 'ねむりす' 'C:\bench\open.baklst' 20000)
  read -r cs cl ca < <(measure "$bin" 'C:\bench\check.baklst' time-check 'ねむりす')
  printf '%-40s %8s %8s %10s %8s %7s\n' "$bin" "$os" "$ol" "$cs" "$cl" "($ca)"
  results+=("$os $cs")
done
if [ ${#results[@]} -ge 2 ]; then
  read -r o1 c1 <<<"${results[0]}"
  read -r o2 c2 <<<"${results[1]}"
  awk -v o1="$o1" -v o2="$o2" -v c1="$c1" -v c2="$c2" \
    'BEGIN { printf "second / first: open %.3f, check %.3f\n", o2 / o1, c2 / c1 }'
fi
