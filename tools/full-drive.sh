#!/usr/bin/env bash
# The real program's final moves under Wine onto drives too small for its products: a backup
# drive with room for <name>.exe but not for the batch and the list (in a plain run, and in a
# restore floppy run, which must then leave the floppy alone), and a restore floppy too full for
# Autoexec.bat and Attrib.exe. Wine's shell answers 0 to such a move (it leaves a 0-byte
# target and keeps the source), so only the program's own check of every moved file stands
# between the user and a "done" for a backup that cannot restore. Each drive is a small tmpfs
# mounted by this script, linked into the prefix as a drive letter: as root, through sudo, or
# for any other user in a user and mount namespace of the script's own.
# The run must name the files that did not arrive, never say "バックアップ終了。", and keep those
# files whole in the temporary folder.
# Needs build/win32 (the program and the driver) and build/native (the DOS tools: Attrib.exe).
set -euo pipefail
# Mounting a tmpfs takes root. An ordinary user without sudo mounts in a user and mount
# namespace of the script's own (unshare: the same user id, the namespace's capabilities kept),
# where the mounts are seen only by what the script starts there, Wine included.
if [ "$(id -u)" != 0 ] && [ -z "${NEMURIS_FULL_DRIVE_NAMESPACE:-}" ] && ! sudo -n true 2>/dev/null; then
  NEMURIS_FULL_DRIVE_NAMESPACE=1 exec unshare --map-current-user --mount --keep-caps "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/win32/bin
driver=$bin/nemuris-driver.exe
dostools=$root/build/native/tests/backup/dos
export WINEPREFIX=$root/build/win32/wineprefix-full-drive WINEARCH=win32 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES=mscoree,mshtml=
if [ -n "${NEMURIS_FULL_DRIVE_NAMESPACE:-}" ]; then
  setpriv --inh-caps=-all --ambient-caps=-all "$root/tools/wine-prefix.sh" "$WINEPREFIX"
else
  "$root/tools/wine-prefix.sh" "$WINEPREFIX"
fi
c=$WINEPREFIX/drive_c
work=$(mktemp -d "${TMPDIR:-/tmp}/nemuris-full-drive.XXXXXX")
xvfb=""
mounts=()
as_root() { if [ "$(id -u)" = 0 ] || [ -n "${NEMURIS_FULL_DRIVE_NAMESPACE:-}" ]; then "$@"; else sudo -n "$@"; fi; }
if [ -n "${NEMURIS_FULL_DRIVE_NAMESPACE:-}" ]; then
  # Only the mounts need the namespace's capabilities. Wine runs without them, as the ordinary
  # user it is: with them it could write to read-only files, as it does for root.
  wine() { setpriv --inh-caps=-all --ambient-caps=-all wine "$@"; }
  wineserver() { setpriv --inh-caps=-all --ambient-caps=-all wineserver "$@"; }
fi
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  for m in "${mounts[@]}"; do as_root umount "$m" 2>/dev/null || true; done
  rm -f "$WINEPREFIX/dosdevices/a:" "$WINEPREFIX/dosdevices/e:"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "full-drive: $*" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  . "$root/tools/virtual-display.sh"
  start_virtual_display || fail "no display"
  xvfb=$VIRTUAL_DISPLAY_PID
fi
drive() { wine "$driver" "$@" >/dev/null 2>&1; }
page=$(getconf PAGESIZE)
# A tmpfs of BYTES (a whole number of pages) at DIR, writable by whoever runs Wine.
small_drive() {
  mkdir -p "$2"
  as_root mount -t tmpfs -o "size=$1,mode=0777" tmpfs "$2" || fail "cannot mount a tmpfs at $2"
  mounts+=("$2")
  [ "$(df -B1 --output=size "$2" | tail -n 1 | tr -d ' ')" = "$1" ] || fail "the tmpfs at $2 is not $1 bytes"
}

# Windows' Attrib, in the prefix's own command folder (one folder, whatever its letter case).
mkdir -p "$c/nemuris-fd" "$c/windows/command"
cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$c/nemuris-fd/"
cp "$dostools/ATTRIB.COM" "$c/windows/command/Attrib.exe"
wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 ||
  ! wine reg query 'HKCU\Software\Kumotobi\Nemuris' >/dev/null 2>&1 || fail "the settings stayed"
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null
# The system files of the default list, the same bytes on every run.
printf '@Echo off\r\nPath=C:\\WINDOWS;C:\\WINDOWS\\COMMAND\r\n' >"$c/Autoexec.bat"
printf 'FILES=30\r\n' >"$c/Config.sys"
printf '[windows]\r\nload=\r\n' >"$c/windows/Win.ini"
printf '[boot]\r\nshell=Explorer.exe\r\n' >"$c/windows/System.ini"
for f in System.dat User.dat; do
  for i in $(seq 1 400); do printf '%s %s\n' "$f" "$i" | sha256sum; done >"$c/windows/$f"
done
temp=$(find "$c/users" -maxdepth 2 -iname temp -type d | head -n 1)
[ -n "$temp" ] || fail "no temporary folder in the prefix"

# One backup, as a user makes it, up to its last box (the text of every box open then is left in
# $work/boxes); no other box may follow that one.
backup() {  # DESTINATION FLOPPY(0|1) LAST-BOX-TEXT
  wine 'C:\nemuris-fd\nemuris.exe' >/dev/null 2>&1 &
  local program=$!
  drive wait 'ねむりす' 90 || fail "the main window did not appear"
  drive settext 'ねむりす' TxtBackUpDir "$1"
  drive check 'ねむりす' chkBatchInFD "$2"
  drive click 'ねむりす' CmdBackUp
  drive answer '安全かつ正確に' OK 30 || fail "no warning before the backup"
  drive answer 'にバックアップします' OK 30 || fail "no confirmation"
  # The next box after the confirmations is the run's last.
  local waited=0
  until wine "$driver" boxes 2>/dev/null | tr -d '\r' >"$work/boxes" && [ -s "$work/boxes" ]; do
    waited=$((waited + 1))
    [ $waited -lt 120 ] || fail "$1: no box after the confirmations"
    sleep 0.5
  done
  grep -qF "$3" "$work/boxes" || { cat "$work/boxes" >&2; fail "$1: the run ended with another box than the one holding $3"; }
  drive answer "$3" OK 10 || fail "$1: the box holding $3 could not be answered"
  sleep 2
  wine "$driver" boxes 2>/dev/null | tr -d '\r' >"$work/after" || true
  [ ! -s "$work/after" ] || { cat "$work/after" >&2; fail "$1: a box followed the one holding $3"; }
  drive close 'ねむりす'
  wait "$program" || true
  wineserver -w
}

# How large the products are: a backup onto a roomy drive first.
rm -rf "$work/roomy"
mkdir -p "$work/roomy"
ln -sfn "$work/roomy" "$WINEPREFIX/dosdevices/e:"
backup 'E:\FD\20010101' 0 'バックアップ終了。'
exe=$(stat -c %s "$work/roomy/FD/20010101/20010101.exe")
echo "full-drive: the program is $exe bytes"

# A drive with room for the program, and not one page more: the batch and the list do not fit.
# (A program that fills its last page exactly needs one more for the capacity check; the list
# then finds none.)
size=$(( (exe + page - 1) / page * page ))
[ $((exe % page)) -ne 0 ] || size=$((size + page))
small_drive "$size" "$work/e"
ln -sfn "$work/e" "$WINEPREFIX/dosdevices/e:"
# The products the two runs below must name and keep.
check_kept() {  # WHERE NAME...
  local where=$1 name len
  shift
  grep -q 'に移せませんでした' "$work/boxes" || fail "$where: no box says what was not moved"
  ! grep -q 'バックアップ終了。' "$work/boxes" || fail "$where: the run said it was done"
  for name in "$@"; do
    [ -s "$temp/$name" ] || fail "$where: $name is not kept in the temporary folder"
    len=$(stat -c %s "$temp/$name")
    grep -qF "$name（" "$work/boxes" || { cat "$work/boxes" >&2; fail "$where: the box does not name $name"; }
    echo "full-drive: $where: $name ($len bytes) named and kept in the temporary folder"
  done
}
backup 'E:\FD\20010102' 0 'に移せませんでした'
[ "$(stat -c %s "$work/e/FD/20010102/20010102.exe")" = "$exe" ] || fail "the program did not arrive whole"
missing=()
for f in 20010102.bat 20010102.baklst; do
  [ "$(stat -c %s "$work/e/FD/20010102/$f" 2>/dev/null || echo 0)" != "$(stat -c %s "$temp/$f" 2>/dev/null || echo x)" ] &&
    missing+=("$f")
done
[ ${#missing[@]} -gt 0 ] || fail "every file fitted: the drive was not too small"
check_kept "backup drive" "${missing[@]}"
grep -q 'E: に移せませんでした' "$work/boxes" || fail "the box does not name drive E:"
rm -f "$temp"/20010102.*

# A restore floppy run onto the same backup drive: its first move (the program and the list) does
# not arrive whole, so the run ends there and the floppy (roomy) gets no Autoexec.bat.
rm -rf "$work/e/FD"
mkdir -p "$work/fd"
printf 'COMMAND' >"$work/fd/COMMAND.COM"
ln -sfn "$work/fd" "$WINEPREFIX/dosdevices/a:"
backup 'E:\FD\20010104' 1 'に移せませんでした'
[ "$(stat -c %s "$work/e/FD/20010104/20010104.exe")" = "$exe" ] || fail "floppy run: the program did not arrive whole"
[ "$(stat -c %s "$work/e/FD/20010104/20010104.baklst" 2>/dev/null || echo 0)" != "$(stat -c %s "$temp/20010104.baklst")" ] ||
  fail "floppy run: the list fitted: the drive was not too small"
check_kept "backup drive, floppy run" 20010104.baklst
grep -q 'E: に移せませんでした' "$work/boxes" || fail "floppy run: the box does not name drive E:"
for f in Autoexec.bat Attrib.exe; do
  [ -z "$(find "$work/fd" -iname "$f")" ] || fail "floppy run: $f was put on the floppy after the backup failed"
done
echo "full-drive: floppy run: the floppy was left alone after the backup drive's move failed"
rm -f "$temp"/20010104.* "$temp/Autoexec.bat" "$temp/Attrib.exe"

# A restore floppy with its system files and no room left.
small_drive "$page" "$work/a"
printf 'COMMAND' >"$work/a/COMMAND.COM"
[ "$(df -B1 --output=avail "$work/a" | tail -n 1 | tr -d ' ')" = 0 ] || fail "the floppy has room left"
ln -sfn "$work/a" "$WINEPREFIX/dosdevices/a:"
rm -rf "$work/roomy/FD"
ln -sfn "$work/roomy" "$WINEPREFIX/dosdevices/e:"
backup 'E:\FD\20010103' 1 'に移せませんでした'
check_kept "restore floppy" Autoexec.bat Attrib.exe
grep -q 'a: に移せませんでした' "$work/boxes" || fail "the box does not name drive a:"
rm -f "$temp/Autoexec.bat" "$temp/Attrib.exe"
echo "full-drive: both moves onto a full drive were named, kept and not called done"

# The automatic backup (/B) onto a drive with room for the program and the batch but not the
# list: the day must not count as done, and nothing half made may stay, neither in its dated
# folder nor in the temporary folder; the next /B of the same day, once room is made, makes it.
small_drive "$(( (exe + page - 1) / page * page + 5 * page ))" "$work/auto"
head -c $((4 * page)) /dev/zero >"$work/auto/filler"
ln -sfn "$work/auto" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v DefaultDirName /d 'E:\Auto' /f >/dev/null
wineserver -w
today=$(date +%Y%m%d)
auto_backup() {  # BOX-TEXT (empty: no box may show); leaves the exit code in $auto_code
  auto_code=0
  wine 'C:\nemuris-fd\nemuris.exe' /B >/dev/null 2>&1 &
  local program=$! waited=0
  if [ -n "$1" ]; then
    until wine "$driver" boxes 2>/dev/null | tr -d '\r' >"$work/boxes" && grep -qF "$1" "$work/boxes"; do
      waited=$((waited + 1))
      [ $waited -lt 240 ] || { cat "$work/boxes" >&2; fail "/B: no box holding $1"; }
      sleep 0.5
    done
    drive answer "$1" OK 10 || fail "/B: the box holding $1 could not be answered"
  fi
  wait "$program" || auto_code=$?
  wineserver -w
}
auto_backup 'に移せませんでした'
[ "$auto_code" = 8 ] || fail "/B onto the full drive ended with $auto_code"
grep -q '次の自動バックアップでやり直します' "$work/boxes" || { cat "$work/boxes" >&2; fail "/B: the box does not say the day is made again"; }
! grep -q '一時フォルダに残っています' "$work/boxes" || fail "/B: the box speaks of files kept in the temporary folder"
[ ! -e "$work/auto/Auto/$today" ] || fail "/B left today's folder: $(ls -l "$work/auto/Auto/$today")"
for ext in exe bat baklst; do [ ! -e "$temp/$today.$ext" ] || fail "/B left $today.$ext in the temporary folder"; done
echo "full-drive: /B onto a full drive ended with 8 and left nothing"
rm "$work/auto/filler"
auto_backup ''
[ "$auto_code" = 0 ] || fail "the second /B of the day, with room, ended with $auto_code"
[ "$(stat -c %s "$work/auto/Auto/$today/$today.exe")" = "$exe" ] || fail "the second /B's program is not whole"
[ -s "$work/auto/Auto/$today/$today.baklst" ] || fail "the second /B's list copy is empty"
[ "$(tail -c 13 "$work/auto/Auto/$today/$today.bat" | od -An -c | tr -d ' \n')" = '\r\nEchoon\r\n\r\n' ] ||
  fail "the second /B's batch does not end as written"
echo "full-drive: the next /B the same day made the backup"
