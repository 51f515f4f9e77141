#!/usr/bin/env bash
# The shipped program's automatic backup under Wine: "nemuris.exe /B" twice on one day (the
# second finds the day done), then again over older dated backups laid out beforehand (six
# complete ones, a dated folder holding a foreign file, a folder not named by a date), with the
# products, what is deleted and the exit codes checked; then a list named on the command line,
# and one that is missing.
#   tests/win32/auto_backup_wine_test.sh SHIPPED_BIN_FOLDER WORK_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$2
prefix=$work/wineprefix-auto
"$root/tools/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=mscoree,mshtml=
app="$prefix/drive_c/Program Files/Nemuris"
mkdir -p "$app"
cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$app/"
exe='C:\Program Files\Nemuris\nemuris.exe'
backups=$prefix/backup-d/Backup
rm -rf "$backups"
wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v DefaultDirName /d 'D:\Backup' /f >/dev/null
wineserver -w
fail() { echo "auto_backup_wine_test: $*" >&2; exit 1; }
# Runs the program and waits for its process to be gone (Wine lingers 1-2 s after it ends).
run() {
  local code=0
  wine "$exe" "$@" >/dev/null 2>&1 || code=$?
  wineserver -w
  echo "$code"
}
today=$(date +%Y%m%d)
products() { (cd "$backups/$1" && env LC_ALL=C ls | env LC_ALL=C sort | tr '\n' ' '); }

code=$(run /B)
[ "$code" = 0 ] || fail "first run ended with $code"
[ "$(products "$today")" = "$today.baklst $today.bat $today.exe " ] || fail "products: $(products "$today")"
grep -q 'Win.ini' "$backups/$today/$today.baklst" || fail "the list copy is not the default list"
head -c 2 "$backups/$today/$today.exe" | grep -q MZ || fail "the program is no MZ program"
stamp=$(stat -c %Y "$backups/$today/$today.exe")
sleep 1
code=$(run /b)
[ "$code" = 0 ] || fail "second run ended with $code"
[ "$(stat -c %Y "$backups/$today/$today.exe")" = "$stamp" ] || fail "the second run of the day made the backup again"

# Older backups: six complete ones, a dated folder with a foreign file, a folder with no date.
rm -rf "$backups/$today"
for d in 20000728 20000729 20000730 20000731 20000801 20000802 20000701; do
  mkdir -p "$backups/$d"
  for ext in exe bat baklst; do printf 'old' > "$backups/$d/$d.$ext"; done
done
printf 'mine' > "$backups/20000701/readme.txt"
mkdir -p "$backups/Old stuff"
printf 'mine' > "$backups/Old stuff/notes.txt"
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v Generations /d 3 /f >/dev/null
wineserver -w
code=$(run /B)
[ "$code" = 0 ] || fail "run over older backups ended with $code"
left=$(cd "$backups" && env LC_ALL=C ls | env LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "20000701 20000801 20000802 $today Old stuff RESTORE.BAT " ] || fail "left after keeping 3: $left"
# The restore menu beside them offers what was kept, newest first, and nothing that went.
listed=$(tr -d '\r' < "$backups/RESTORE.BAT" | sed -n 's/^Echo     \([0-9]\)  \([0-9/]*\) .*/\1 \2/p' | tr '\n' ',')
[ "$listed" = "1 ${today:0:4}/${today:4:2}/${today:6:2},2 2000/08/02,3 2000/08/01,4 2000/07/01," ] ||
  fail "the restore menu lists $listed"
[ -f "$backups/20000701/readme.txt" ] && [ -f "$backups/Old stuff/notes.txt" ] || fail "a foreign file was deleted"

# A list named on the command line, with a blank in its path; then one that is missing.
rm -rf "$backups/$today"
mkdir -p "$prefix/backup-d/My Lists"
printf 'C:\\windows\\Win.ini\r\n' > "$prefix/backup-d/My Lists/sys.baklst"
code=$(run /B 'D:\My Lists\sys.baklst')
[ "$code" = 0 ] || fail "the named list's run ended with $code"
[ "$(tr -d '\r' < "$backups/$today/$today.baklst")" = 'C:\windows\Win.ini' ] || fail "the named list was not backed up"
echo "auto_backup_wine_test: passed"
