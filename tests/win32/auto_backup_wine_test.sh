#!/usr/bin/env bash
# The shipped program's automatic backup under Wine (set to Windows 98): "nemuris.exe /B" twice
# on one day (the second finds the day done), with the destination stored with a trailing
# backslash; then again over older dated backups that the program itself made by hand runs
# (one of them broken as a full drive leaves it, a dated folder holding a foreign file, a folder
# not named by a date), with the products, what is deleted and the exit codes checked; an old
# backup with a read-only file, which must stay whole and be named; a run killed half way, whose
# archiver temporaries the next run removes; then a list named on the command line.
#   tests/win32/auto_backup_wine_test.sh SHIPPED_BIN_FOLDER WORK_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$2
prefix=$work/wineprefix-auto
NEMURIS_WINDOWS_VERSION=win98 "$root/tools/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=mscoree,mshtml=
xvfb=""
cleanup() { [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  . "$root/tools/virtual-display.sh"
  start_virtual_display
  xvfb=$VIRTUAL_DISPLAY_PID
fi
app="$prefix/drive_c/Program Files/Nemuris"
mkdir -p "$app"
cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$app/"
exe='C:\Program Files\Nemuris\nemuris.exe'
driver=$bin/nemuris-driver.exe
backups=$prefix/backup-d/Backup
rm -rf "$backups"
temp=$(find "$prefix/drive_c/users" -maxdepth 2 -iname temp -type d | head -n 1)
[ -n "$temp" ] || { echo "auto_backup_wine_test: no temporary folder in the prefix" >&2; exit 1; }
wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 || true
# A destination stored with a trailing backslash, as an older version or a hand may leave it.
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v DefaultDirName /d 'D:\Backup\' /f >/dev/null
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null
wineserver -w
fail() { echo "auto_backup_wine_test: $*" >&2; exit 1; }
# Runs the program and waits for its process to be gone (Wine lingers 1-2 s after it ends).
run() {
  local code=0
  wine "$exe" "$@" >/dev/null 2>&1 || code=$?
  wineserver -w
  echo "$code"
}
drive() { wine "$driver" "$@" >/dev/null 2>&1; }
today=$(date +%Y%m%d)
products() { (cd "$backups/$1" && env LC_ALL=C ls | env LC_ALL=C sort | tr '\n' ' '); }
folders() { (cd "$backups" && env LC_ALL=C ls | env LC_ALL=C sort | tr '\n' ' '); }
# A backup into D:\Backup\NAME made by hand in the main window, up to its "done" box.
hand_backup() {
  wine "$exe" >/dev/null 2>&1 &
  local program=$!
  drive wait 'ねむりす' 90 || fail "the main window did not appear"
  drive settext 'ねむりす' TxtBackUpDir "D:\\Backup\\$1"
  drive click 'ねむりす' CmdBackUp
  drive answer '安全かつ正確に' OK 30 || fail "$1: no warning before the backup"
  drive answer 'にバックアップします' OK 30 || fail "$1: no confirmation"
  drive answer 'バックアップ終了。' OK 120 || fail "$1: the hand backup did not end as done"
  drive close 'ねむりす'
  wait "$program" || true
  wineserver -w
}
# Starts /B, waits for a box holding TEXT, keeps every box's text in $work/auto-boxes, answers
# OK and gives the exit code.
run_answering() {  # TEXT [ARGS...]
  local text=$1 code=0
  shift
  wine "$exe" /B "$@" >/dev/null 2>&1 &
  local program=$!
  local waited=0
  until wine "$driver" boxes 2>/dev/null | tr -d '\r' >"$work/auto-boxes" && grep -qF "$text" "$work/auto-boxes"; do
    waited=$((waited + 1))
    [ $waited -lt 240 ] || { cat "$work/auto-boxes" >&2; fail "no box holding $text"; }
    sleep 0.5
  done
  drive answer "$text" OK 10 || fail "the box holding $text could not be answered"
  wait "$program" || code=$?
  wineserver -w
  echo "$code"
}

code=$(run /B)
[ "$code" = 0 ] || fail "first run ended with $code"
[ "$(products "$today")" = "$today.baklst $today.bat $today.exe " ] || fail "products: $(products "$today")"
grep -q 'Win.ini' "$backups/$today/$today.baklst" || fail "the list copy is not the default list"
head -c 2 "$backups/$today/$today.exe" | grep -q MZ || fail "the program is no MZ program"
grep -qF "Copy D:\\Backup\\$today\\$today.Exe " "$backups/$today/$today.bat" || fail "the batch does not name D:\\Backup\\$today"
! grep -qF '\\' "$backups/$today/$today.bat" || fail "the batch holds a doubled backslash"
stamp=$(stat -c %Y "$backups/$today/$today.exe")
sleep 1
code=$(run /b)
[ "$code" = 0 ] || fail "second run ended with $code"
[ "$(stat -c %Y "$backups/$today/$today.exe")" = "$stamp" ] || fail "the second run of the day made the backup again"

# Older backups made by the program; the newest of them broken as a full drive leaves one (its
# list copy empty); a dated folder with a foreign file; a folder with no date.
rm -rf "$backups/$today"
for d in 20000730 20000731 20000801 20000802; do hand_backup "$d"; done
[ "$(products 20000801)" = "20000801.baklst 20000801.bat 20000801.exe " ] || fail "hand backup: $(products 20000801)"
: >"$backups/20000802/20000802.baklst"
mkdir -p "$backups/20000701" "$backups/Old stuff"
for ext in exe bat baklst; do printf 'old' >"$backups/20000701/20000701.$ext"; done
printf 'mine' >"$backups/20000701/readme.txt"
printf 'mine' >"$backups/Old stuff/notes.txt"
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v Generations /d 2 /f >/dev/null
wineserver -w
code=$(run /B)
[ "$code" = 0 ] || fail "run over older backups ended with $code"
# Two kept: today's and the newest whole one; the broken one is neither counted nor deleted.
[ "$(folders)" = "20000701 20000801 20000802 $today Old stuff RESTORE.BAT " ] || fail "left after keeping 2: $(folders)"
# The restore menu beside them offers what was kept, newest first, and nothing that went; the
# two that are not whole are listed with their mark.
listed=$(tr -d '\r' < "$backups/RESTORE.BAT" | sed -n 's/^Echo     \([0-9]\)  \([0-9/]*\) .*/\1 \2/p' | tr '\n' ',')
[ "$listed" = "1 ${today:0:4}/${today:4:2}/${today:6:2},2 2000/08/02,3 2000/08/01,4 2000/07/01," ] ||
  fail "the restore menu lists $listed"
[ "$(tr -d '\r' < "$backups/RESTORE.BAT" | grep -c '^Echo .*  (not whole)$')" = 2 ] || fail "the menu does not mark the two broken backups"
[ -f "$backups/20000701/readme.txt" ] && [ -f "$backups/Old stuff/notes.txt" ] || fail "a foreign file was deleted"
[ "$(products 20000802)" = "20000802.baklst 20000802.bat 20000802.exe " ] || fail "the broken backup was touched"

# Keeping 1 (stored as a DWORD), with a read-only file in the old backup: it stays whole, and the
# box names it and the cause.
rm -rf "$backups/$today"
wine attrib +r 'D:\Backup\20000801\20000801.bat' >/dev/null 2>&1
wineserver -w
[ ! -w "$backups/20000801/20000801.bat" ] || [ "$(id -u)" = 0 ] || fail "attrib +r did not make the file read-only"
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v Generations /t REG_DWORD /d 1 /f >/dev/null
wineserver -w
code=$(run_answering '古いバックアップを削除できませんでした')
[ "$code" = 10 ] || fail "the run with a read-only old backup ended with $code"
grep -qF 'D:\Backup\20000801' "$work/auto-boxes" || fail "the box does not name the old backup"
grep -qF '読み取り専用' "$work/auto-boxes" || { cat "$work/auto-boxes" >&2; fail "the box does not say read-only"; }
[ "$(products 20000801)" = "20000801.baklst 20000801.bat 20000801.exe " ] || fail "the read-only backup lost a file: $(products 20000801)"
[ "$(folders)" = "20000701 20000801 20000802 $today Old stuff RESTORE.BAT " ] || fail "left after keeping 1: $(folders)"
wine attrib -r 'D:\Backup\20000801\20000801.bat' >/dev/null 2>&1
wineserver -w

# A run killed while the archiver writes: its temporaries stay in TEMP until the next run, which
# removes them and nothing else.
rm -rf "$backups/$today"
head -c 24000000 /dev/urandom >"$prefix/backup-d/big.bin"
printf 'D:\\big.bin\r\n' >"$prefix/backup-d/big.baklst"
printf 'mine' >"$temp/lzhnotes.tmp"
printf 'mine' >"$temp/other.tmp"
wine "$exe" /B 'D:\big.baklst' >/dev/null 2>&1 &
started=$!
waited=0
until compgen -G "$temp/lzh*[0-9a-fA-F].tmp" >/dev/null; do
  waited=$((waited + 1))
  [ $waited -lt 600 ] || fail "the archiver never wrote a temporary"
  sleep 0.1
done
# The process started above and every process under it.
tree() { local c; for c in $(pgrep -P "$1"); do tree "$c"; done; echo "$1"; }
kill -9 $(tree "$started") 2>/dev/null || true
wait "$started" 2>/dev/null || true
wineserver -w
left=$(cd "$temp" && ls | grep -E '^lz[ho][0-9a-fA-F]{1,4}\.tmp$' | tr '\n' ' ')
[ -n "$left" ] || fail "the killed run left no archiver temporary"
echo "auto_backup_wine_test: the killed run left $left($(du -cb "$temp"/lz[ho]*.tmp | tail -n 1 | cut -f1) bytes)"
code=$(run /B)
[ "$code" = 0 ] || fail "the run after the killed one ended with $code"
[ -z "$(cd "$temp" && ls | grep -E '^lz[ho][0-9a-fA-F]{1,4}\.tmp$')" ] || fail "archiver temporaries are left: $(ls "$temp")"
[ -f "$temp/lzhnotes.tmp" ] && [ -f "$temp/other.tmp" ] || fail "another program's temporary file was deleted"
[ -z "$(cd "$temp" && ls | grep -iE '\.ast$|^'"$today"'\.')" ] || fail "the run left its files in TEMP: $(ls "$temp")"
rm -f "$temp/lzhnotes.tmp" "$temp/other.tmp" "$prefix/backup-d/big.bin" "$prefix/backup-d/big.baklst"

# A list named on the command line, with a blank in its path.
rm -rf "$backups/$today"
mkdir -p "$prefix/backup-d/My Lists"
printf 'C:\\windows\\Win.ini\r\n' > "$prefix/backup-d/My Lists/sys.baklst"
code=$(run /B 'D:\My Lists\sys.baklst')
[ "$code" = 0 ] || fail "the named list's run ended with $code"
[ "$(tr -d '\r' < "$backups/$today/$today.baklst")" = 'C:\windows\Win.ini' ] || fail "the named list was not backed up"
echo "auto_backup_wine_test: passed"
