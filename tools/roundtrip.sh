#!/usr/bin/env bash
# The whole product, end to end: the real program under Wine backs up the system files (plain,
# then onto a restore floppy for a PC/AT and for a PC-9800 with one floppy drive); the originals
# are then changed and some deleted; the restore batch runs in DOSBox with the real
# self-extractor and the drive letters of that machine; every file must come back byte for byte,
# and the batch must have asked Attrib for exactly the attributes the files had (DOSBox cannot
# set attributes on a mounted folder, so the Attrib stand-in's log is what shows it). Last, the
# automatic backup ("nemuris.exe /B", today's dated folder) is restored the same way as the plain one.
# Each restore runs twice, by BATRUN and by DOSBox's own shell, and the list also holds a name with
# % and a file on a second hard disk; a third run without that disk must name it and copy nothing.
# Then three dated backups of different contents are made by hand in one folder, and the restore
# menu beside them, run by DOSBox's own shell with its input redirected, is asked for the second
# newest: its files must come back byte for byte.
# Needs both builds (build/native for the DOS test tools, build/win32 for the program).
#   tools/roundtrip.sh [plain|pcat|pc98|auto|menu]...
# NEMURIS_WINDOWS_VERSION (win98, winxp, ...) runs it in a prefix set to that Windows version.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
modes=("$@")
# A plain run after a floppy run, as a user would do: it must not touch the floppy.
[ ${#modes[@]} -gt 0 ] || modes=(pcat plain pc98 auto menu)
bin=$root/build/win32/bin
dostools=$root/build/native/tests/backup/dos
driver=$bin/nemuris-driver.exe
export WINEPREFIX=$root/build/win32/wineprefix-roundtrip${NEMURIS_WINDOWS_VERSION:+-$NEMURIS_WINDOWS_VERSION} WINEARCH=win32 WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES=mscoree,mshtml=
"$root/tools/wine-prefix.sh" "$WINEPREFIX"
c=$WINEPREFIX/drive_c
d=$WINEPREFIX/backup-d
# A second hard disk with a listed file: E: under Windows.
e=$WINEPREFIX/data-e
mkdir -p "$e/DATA"
ln -sfn ../data-e "$WINEPREFIX/dosdevices/e:"
work=$(mktemp -d "${TMPDIR:-/tmp}/nemuris-roundtrip.XXXXXX")
xvfb=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "roundtrip: $*" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  . "$root/tools/virtual-display.sh"
  start_virtual_display || fail "no display"
  xvfb=$VIRTUAL_DISPLAY_PID
fi
# DOS names are case-blind and make new files in capitals: find a path the way DOS would.
dos_path() {
  local dir=$1 rel=$2 part
  IFS=/ read -r -a parts <<<"$rel"
  for part in "${parts[@]}"; do
    dir=$(find "$dir" -maxdepth 1 -mindepth 1 -iname "$part" -print -quit)
    [ -n "$dir" ] || return 1
  done
  echo "$dir"
}
drive() { wine "$driver" "$@" >/dev/null 2>&1; }
# The attribute letters (of A, H, R, S) Wine shows for a file, sorted.
attributes() {
  LC_ALL=C wine attrib "$1" 2>/dev/null | tr -d '\r' | sed 's/[A-Za-z]:\\.*//' | tr -dc AHRS | fold -w1 | sort | tr -d '\n'
}

# Windows' command folder, once: Wine's prefix has its own "command", and DOS, blind to letter
# case, would find only one of two folders whose names differ in case (a FAT disk holds one).
cmd=$c/windows/command
[ ! -d "$c/windows/Command" ] || [ "$c/windows/Command" -ef "$cmd" ] || rm -rf "$c/windows/Command"
mkdir -p "$c/nemuris-rt" "$cmd"
cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$c/nemuris-rt/"
sysfiles=(Autoexec.bat Config.sys windows/Win.ini windows/System.ini windows/System.dat windows/User.dat)
files=("${sysfiles[@]}" '100%/50%OFF.TXT')
# The program starts with this list: the system files and one whose name holds %, which
# COMMAND.COM would read as a variable (C:\100%\50%OFF.TXT as C:\100OFF.TXT) were it not doubled.
full_list() {
  printf '%s\r\n' 'C:\Autoexec.bat' 'C:\Config.sys' 'C:\windows\Win.ini' 'C:\windows\System.ini' \
    'C:\windows\System.dat' 'C:\windows\User.dat' 'C:\100%\50%OFF.TXT' 'E:\DATA\Notes.txt' \
    >"$c/nemuris-rt/Default.baklst"
}
full_list

# One backup made by hand through the main window into D:\RT\<name>, the floppy box as given.
hand_backup() {
  local mode=$1 name=$2 floppy=$3 program
  wine 'C:\nemuris-rt\nemuris.exe' >/dev/null 2>&1 &
  program=$!
  drive wait 'ねむりす' 90 || fail "$mode: the main window did not appear"
  drive settext 'ねむりす' TxtBackUpDir "D:\\RT\\$name"
  drive check 'ねむりす' chkBatchInFD $floppy
  drive click 'ねむりす' CmdBackUp
  drive answer '安全かつ正確に' OK 30 || fail "$mode: no warning before the backup"
  drive answer 'にバックアップします' OK 30 || fail "$mode: no confirmation"
  drive answer 'バックアップ終了。' OK 120 || { wine "$driver" boxes >&2 || true; fail "$mode: the backup did not finish"; }
  drive close 'ねむりす'
  wait "$program" || true
  wineserver -w
}

# DOSBox's own shell runs the restore menu of D:\RT (with the arguments given), its input from a
# file of keys, what it prints to $work/menu.log.
run_menu() {
  local keys=$1 arguments=$2
  printf '%b' "$keys" > "$d/KEYS.TXT"
  {
    printf '[cpu]\ncycles=max\n[autoexec]\n'
    printf 'mount c "%s"\nmount d "%s"\nc:\n' "$c" "$d"
    printf 'Z:\\COMMAND.COM /C D:\\RT\\RESTORE.BAT %s < D:\\KEYS.TXT > D:\\MENU.LOG\n' "$arguments"
    printf 'echo end > D:\\END.TXT\nexit\n'
  } > "$work/menu.conf"
  rm -f "$d/MENU.LOG" "$d/END.TXT"
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" timeout --kill-after=5 120 \
    dosbox -conf "$work/menu.conf" -noconsole >"$work/dos.log" 2>&1) || true
  [ -f "$d/END.TXT" ] || { cat "$work/dos.log" >&2; fail "menu: DOSBox did not run the menu to its end"; }
  tr -d '\r' < "$d/MENU.LOG" > "$work/menu.log"
  rm -f "$d/MENU.LOG" "$d/END.TXT" "$d/KEYS.TXT"
}

menu_roundtrip() {
  rm -rf "$d/RT" "$work/menu"
  wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 ||
    ! wine reg query 'HKCU\Software\Kumotobi\Nemuris' >/dev/null 2>&1 || fail "menu: the settings stayed"
  wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null
  rm -f "$WINEPREFIX/dosdevices/a:"
  cp "$dostools/ATTRIB.COM" "$cmd/Attrib.exe"
  local day f old restored listed
  # The menu's backups hold the system files alone: the second disk and the % name are the other
  # modes' cases.
  printf '%s\r\n' 'C:\Autoexec.bat' 'C:\Config.sys' 'C:\windows\Win.ini' 'C:\windows\System.ini' \
    'C:\windows\System.dat' 'C:\windows\User.dat' >"$c/nemuris-rt/Default.baklst"
  for day in 20011201 20011202 20011203; do
    for f in "${sysfiles[@]}"; do old=$(dos_path "$c" "$f") && { chmod u+w "$old"; rm -f "$old"; }; done
    printf '@Echo off\r\nRem %s\r\n' "$day" > "$c/Autoexec.bat"
    printf 'FILES=%s\r\n' "${day: -2}" > "$c/Config.sys"
    printf '[windows]\r\nload=%s\r\n' "$day" > "$c/windows/Win.ini"
    printf '[boot]\r\nshell=Explorer.exe\r\n' > "$c/windows/System.ini"
    head -c 50000 /dev/urandom > "$c/windows/System.dat"
    head -c 20000 /dev/urandom > "$c/windows/User.dat"
    mkdir -p "$work/menu/$day/windows"
    for f in "${sysfiles[@]}"; do cp "$c/$f" "$work/menu/$day/$f"; done
    echo "roundtrip: menu: backup as D:\\RT\\$day"
    hand_backup menu "$day" 0
  done
  [ -f "$d/RT/RESTORE.BAT" ] || fail "menu: no restore menu in D:\\RT"
  printf 'garbage\r\n' > "$c/windows/Win.ini"
  rm -f "$c/Config.sys" "$c/windows/User.dat"
  # Without CHOICE in the Windows command folder the menu lists the backups and says what to type.
  rm -f "$cmd/CHOICE.COM"
  run_menu '\r' ""
  listed=$(grep -E '^ +[0-9]  2001/12/0' "$work/menu.log" | sed 's/^ *//' | tr '\n' '|')
  [ "$listed" = "1  2001/12/03 (Mon)|2  2001/12/02 (Sun)|3  2001/12/01 (Sat)|" ] ||
    { cat "$work/menu.log" >&2; fail "menu: the backups were listed as $listed"; }
  grep -qF 'D:\RT\RESTORE 1' "$work/menu.log" || { cat "$work/menu.log" >&2; fail "menu: it did not say what to type"; }
  [ "$(cat "$c/windows/Win.ini")" = "$(printf 'garbage\r\n')" ] || fail "menu: a menu left without a choice restored something"
  # Windows' command folder holds CHOICE.COM (here an empty stand-in for the file test); DOSBox's
  # shell has a CHOICE of its own, which the menu calls by name. The key 2 chooses the second
  # newest; the Return answers its batch's Pause.
  printf '' > "$cmd/CHOICE.COM"
  run_menu '2\r\r' ""
  rm -f "$cmd/CHOICE.COM"
  grep -qF 'Backup of 2001/12/02 (Sun): D:\RT\20011202\20011202.Exe' "$work/menu.log" ||
    { cat "$work/menu.log" >&2; fail "menu: the second newest backup's batch did not run"; }
  for f in "${sysfiles[@]}"; do
    restored=$(dos_path "$c" "$f") || { cat "$work/menu.log" >&2; fail "menu: $f is missing after the restore"; }
    cmp -s "$work/menu/20011202/$f" "$restored" ||
      { cat "$work/menu.log" >&2; fail "menu: $f is not the second newest backup's, byte for byte"; }
  done
  grep -q 'Restoration completed!' "$work/menu.log" || { cat "$work/menu.log" >&2; fail "menu: the batch did not end"; }
  echo "roundtrip: menu chose the second newest of three backups and restored all ${#sysfiles[@]} files byte for byte"
  full_list
}

# The disaster a restore must undo: files changed and deleted, a system file written over.
disaster() {
  printf 'garbage\r\n' > "$c/windows/Win.ini"
  printf 'garbage\r\n' > "$c/100%/50%OFF.TXT"
  printf 'garbage\r\n' > "$e/DATA/Notes.txt"
  rm -f "$c/Config.sys" "$c/windows/User.dat"
  chmod u+w "$c/windows/System.dat"
  head -c 100 /dev/urandom > "$c/windows/System.dat"
}
# The batch ran to its end; what it printed shows why a file did not come back.
wrong() { echo "--- what the batch printed:" >&2; cat "$work/batch.log" >&2; fail "$@"; }
# Every listed file back byte for byte, on both disks, the temporary folder gone, the user's
# file that COMMAND.COM would have taken for the % name untouched, and the batch saying so.
check_restored() {  # LABEL
  local f restored
  for f in "${files[@]}"; do
    restored=$(dos_path "$c" "$f") || wrong "$1: $f is missing after the restore"
    cmp -s "$work/orig/$f" "$restored" || wrong "$1: $f was not restored byte for byte"
  done
  cmp -s "$work/orig/Notes.txt" "$(dos_path "$e" DATA/Notes.txt)" || wrong "$1: E:\DATA\Notes.txt was not restored"
  ! dos_path "$c" ComeBack >/dev/null || wrong "$1: the temporary folder stayed"
  [ "$(cat "$c/100OFF.TXT")" = $'not backed up\r' ] || wrong "$1: C:\100OFF.TXT, not in the list, was written"
  grep -q 'Restoration completed!' "$work/batch.log" || wrong "$1: the batch did not say the restore completed"
}

for mode in "${modes[@]}"; do
  if [ "$mode" = menu ]; then
    menu_roundtrip
    continue
  fi
  name=2001122${#mode}
  # The automatic backup names its folder by today's date.
  [ "$mode" != auto ] || name=$(date +%Y%m%d)
  echo "roundtrip: $mode backup as D:\\RT\\$name"
  # The machine: its settings, its system files with their attributes, its floppy.
  wine reg delete 'HKCU\Software\Kumotobi\Nemuris' /f >/dev/null 2>&1 ||
    ! wine reg query 'HKCU\Software\Kumotobi\Nemuris' >/dev/null 2>&1 || fail "$mode: the settings stayed"
  case $mode in
    plain | pcat) wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 1 /f >/dev/null ;;
    auto) wine reg add 'HKCU\Software\Kumotobi\Nemuris\Settings' /v DefaultDirName /d 'D:\RT' /f >/dev/null ;;
    pc98)
      wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v Machine /d 2 /f >/dev/null
      wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v FDDriveCount /d 1 /f >/dev/null
      wine reg add 'HKCU\Software\Kumotobi\Nemuris\Machine' /v FDDrive /d a /f >/dev/null ;;
  esac
  for f in "${files[@]}"; do old=$(dos_path "$c" "$f") && rm -f "$old"; done
  rm -f "$c/ATTRIB.LOG"
  printf '@Echo off\r\nPath=C:\\WINDOWS;C:\\WINDOWS\\COMMAND\r\nRem %s\r\n' "$mode" > "$c/Autoexec.bat"
  printf 'FILES=30\r\nBUFFERS=20\r\n' > "$c/Config.sys"
  printf '[windows]\r\nload=\r\n' > "$c/windows/Win.ini"
  printf '[boot]\r\nshell=Explorer.exe\r\n' > "$c/windows/System.ini"
  head -c 70000 /dev/urandom > "$c/windows/System.dat"
  head -c 30000 /dev/urandom > "$c/windows/User.dat"
  mkdir -p "$c/100%"
  printf 'half price\r\n' > "$c/100%/50%OFF.TXT"
  printf 'notes on the second disk\r\n' > "$e/DATA/Notes.txt"
  # A file of the user's that is not in the list: no restore may write it.
  printf 'not backed up\r\n' > "$c/100OFF.TXT"
  # One flag at a time (Wine's attrib applies only the last of several), read-only last: Wine, for
  # a user who is not root, cannot store hidden or system on a file that is already read-only.
  wine attrib +r 'C:\Autoexec.bat' >/dev/null 2>&1 || fail "attrib +r failed on Autoexec.bat"
  for flag in +h +s +r; do
    wine attrib $flag 'C:\windows\System.dat' >/dev/null 2>&1 || fail "attrib $flag failed on System.dat"
  done
  [ "$(attributes 'C:\Autoexec.bat')" = AR ] || fail "$mode: Autoexec.bat has [$(attributes 'C:\Autoexec.bat')], not A R"
  [ "$(attributes 'C:\windows\System.dat')" = AHRS ] ||
    fail "$mode: System.dat has [$(attributes 'C:\windows\System.dat')], not A H R S"
  rm -rf "$work/orig" "$work/floppy" "$d/RT"
  mkdir -p "$work/orig/windows" "$work/orig/100%" "$work/floppy"
  for f in "${files[@]}"; do cp "$c/$f" "$work/orig/$f"; done
  cp "$e/DATA/Notes.txt" "$work/orig/Notes.txt"
  # A bootable floppy sits in drive A: for every run; a plain run must leave it alone.
  floppy=0
  [ "$mode" = plain ] || [ "$mode" = auto ] || floppy=1
  printf 'COMMAND' > "$work/floppy/COMMAND.COM"
  ln -sfn "$work/floppy" "$WINEPREFIX/dosdevices/a:"
  cp "$dostools/ATTRIB.COM" "$cmd/Attrib.exe"

  if [ "$mode" = auto ]; then
    # The automatic backup asks nothing and says how it ended in its exit code.
    code=0
    wine 'C:\nemuris-rt\nemuris.exe' /B >/dev/null 2>&1 || code=$?
    wineserver -w
    [ "$code" = 0 ] || { wine "$driver" boxes >&2 || true; fail "$mode: the automatic backup ended with $code"; }
  else
    hand_backup "$mode" "$name" $floppy
  fi
  # Exactly the products, where they belong, and nothing of the run left in the temporary folder.
  products=$(cd "$d/RT/$name" && ls | sort | tr '\n' ' ')
  on_floppy=$(cd "$work/floppy" && ls | sort | tr '\n' ' ')
  if [ $floppy = 1 ]; then
    [ "$products" = "$name.baklst $name.exe " ] || fail "$mode: the folder holds: $products"
    [ "$on_floppy" = "Attrib.exe Autoexec.bat COMMAND.COM " ] || fail "$mode: the floppy holds: $on_floppy"
  else
    [ "$products" = "$name.baklst $name.bat $name.exe " ] || fail "$mode: the folder holds: $products"
    [ "$on_floppy" = "COMMAND.COM " ] || fail "$mode: a plain backup wrote to the floppy: $on_floppy"
  fi
  left=$(find "$c/users" -path '*/Temp/*' \( -iname '*.ast' -o -iname "$name.*" -o -iname 'Autoexec.bat' -o -iname 'Attrib.exe' \) | head -5)
  [ -z "$left" ] || fail "$mode: left in the temporary folder: $left"

  disaster

  # The restore, under DOS, with the drive letters of the machine.
  case $mode in
    plain | auto) args=(--hd "$c" --hd-letter C --mount "D=$d" --batch "D:\\RT\\$name\\$name.BAT" --start C) ;;
    pcat) args=(--hd "$c" --hd-letter C --mount "D=$d" --floppy "$work/floppy" --batch 'A:\AUTOEXEC.BAT') ;;
    # Floppy drive A: and hard disks from C: under Windows; booted from its one floppy drive the
    # machine gives the hard disks B: and C:.
    pc98) args=(--hd "$c" --hd-letter B --mount "C=$d" --floppy "$work/floppy" --batch 'A:\AUTOEXEC.BAT') ;;
  esac
  # The second hard disk: after the PC-9800's floppy boot, the letter after the backup's.
  case $mode in pc98) eletter=D ;; *) eletter=E ;; esac
  eargs=(--mount "$eletter=$e")
  "$root/tools/dosbox-restore.sh" "${args[@]}" "${eargs[@]}" --tools "$dostools" --timeout 120 --transcript "$work/batch.log" \
    >"$work/dos.log" 2>&1 || { cat "$work/dos.log" >&2; fail "$mode: DOSBox did not finish the batch"; }
  check_restored "$mode"
  # Read-only, hidden and system cleared before the copies and put back after them, on exactly
  # the two files that had them, on the drive the restore finds them on.
  case $mode in pc98) letter=B ;; *) letter=C ;; esac
  asked=$(tr -d '\r' <"$c/ATTRIB.LOG" 2>/dev/null) || wrong "$mode: Attrib was never run (no ATTRIB.LOG)"
  want=$(printf '%s\n' "-R $letter:\Autoexec.bat" "-R -H -S $letter:\windows\System.dat" \
    "+R $letter:\Autoexec.bat" "+R +H +S $letter:\windows\System.dat")
  [ "$asked" = "$want" ] || wrong "$mode: Attrib was asked
$asked
and not
$want"

  # The same disaster once more, and the restore as DOS runs the batch: by DOSBox's own shell
  # (its ATTRIB does nothing, so only the files are compared).
  disaster
  "$root/tools/dosbox-restore.sh" "${args[@]}" "${eargs[@]}" --shell --tools "$dostools" --timeout 120 \
    --transcript "$work/batch.log" >"$work/dos.log" 2>&1 || { cat "$work/dos.log" >&2; fail "$mode: DOSBox's shell did not finish the batch"; }
  check_restored "$mode, DOSBox's shell"

  # Once more with the second hard disk missing: the batch names it and copies nothing.
  printf 'garbage\r\n' > "$c/windows/Win.ini"
  "$root/tools/dosbox-restore.sh" "${args[@]}" --shell --tools "$dostools" --timeout 120 \
    --transcript "$work/batch.log" >"$work/dos.log" 2>&1 || { cat "$work/dos.log" >&2; fail "$mode: DOSBox's shell did not finish the batch"; }
  grep -q "Drive $eletter: is not there" "$work/batch.log" || wrong "$mode: the missing drive $eletter: was not named"
  grep -q 'Restoration stopped: no file was copied.' "$work/batch.log" || wrong "$mode: the batch did not stop"
  ! grep -q 'Restoration completed!' "$work/batch.log" || wrong "$mode: a restore without drive $eletter: was called completed"
  [ "$(cat "$c/windows/Win.ini")" = $'garbage\r' ] || wrong "$mode: a file was copied though drive $eletter: was missing"
  rm -f "$WINEPREFIX/dosdevices/a:"
  echo "roundtrip: $mode restored all ${#files[@]} files of C: and the one of the second disk byte for byte, and asked Attrib for the attributes they had; so did DOSBox's own shell, which also named a missing drive before copying anything"
done
