#!/usr/bin/env bash
# Runs a Win32 program under Wine the way the tests and the run command need it: the
# project's own prefix inside the build folder (never the user's), a Japanese locale so that
# the ANSI code page is 932, no Wine debug noise, and a virtual display when there is none.
#   tools/wine-run.sh PROGRAM.exe [ARGS...]
# NEMURIS_WINEPREFIX chooses the prefix; by default it is <build folder of PROGRAM>/wineprefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prog=$1; shift
if [ -z "${NEMURIS_WINEPREFIX:-}" ]; then
  bindir=$(cd "$(dirname "$prog")" && pwd)
  # Executables live in <build>/bin; the prefix sits beside it.
  NEMURIS_WINEPREFIX=$(dirname "$bindir")/wineprefix
fi
export WINEPREFIX=$NEMURIS_WINEPREFIX
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32 WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
"$here/wine-prefix.sh" "$WINEPREFIX"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$prog" "$@"
fi
exec wine "$prog" "$@"
