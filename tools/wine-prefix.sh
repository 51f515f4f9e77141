#!/usr/bin/env bash
# Makes a Wine prefix ready for the project, once: wineboot, then the files a new user has
# on a Windows 9x machine so that the system-file preset names real files, and a D: drive
# for backups. Safe to call again: it does nothing when the prefix is ready.
#   tools/wine-prefix.sh PREFIX
# NEMURIS_WINDOWS_VERSION (win98, winxp, ...) sets the Windows version the prefix reports;
# unset, Wine's default stays.
set -euo pipefail
prefix=$1
version=${NEMURIS_WINDOWS_VERSION:-}
ready() { [ -f "$prefix/.nemuris-ready" ] && [ "$(cat "$prefix/.nemuris-ready")" = "$version" ]; }
# Without Wine's Marlett font the caption buttons draw as the letters "0 1 r". Also given to a
# prefix made before this step existed.
marlett() {
  local fonts="$prefix/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] || [ ! -f /usr/share/wine/fonts/marlett.ttf ] || { mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"; }
}
if ready; then marlett; exit 0; fi
mkdir -p "$prefix"
lock="$prefix.lock"
exec 9>"$lock"
flock 9
if ready; then marlett; exit 0; fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES=mscoree,mshtml=
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true
marlett
c="$prefix/drive_c"
win="$c/windows"
crlf() { printf '%s\r\n' "$@"; }
[ -f "$c/Autoexec.bat" ] || crlf '@Echo off' 'Path=C:\WINDOWS;C:\WINDOWS\COMMAND' > "$c/Autoexec.bat"
[ -f "$c/Config.sys" ] || crlf 'FILES=30' 'BUFFERS=20' > "$c/Config.sys"
[ -f "$win/System.dat" ] || head -c 4096 /dev/urandom > "$win/System.dat"
[ -f "$win/User.dat" ] || head -c 2048 /dev/urandom > "$win/User.dat"
# Without a window manager (a virtual display) Wine draws the windows' frames and captions itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
if [ -n "$version" ]; then
  wine reg add 'HKCU\Software\Wine' /v Version /d "$version" /f >/dev/null
  wineserver -w || true
  if ! wine reg query 'HKCU\Software\Wine' /v Version 2>/dev/null | grep -q "$version"; then
    echo "wine-prefix: could not set the Windows version $version in $prefix" >&2
    exit 1
  fi
else
  wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
fi
wineserver -w || true
mkdir -p "$prefix/backup-d"
ln -sfn ../backup-d "$prefix/dosdevices/d:"
printf '%s' "$version" > "$prefix/.nemuris-ready"
