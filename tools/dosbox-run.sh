#!/usr/bin/env bash
# Runs DOS commands in a headless DOSBox and hands back their output and exit code.
#
#   tools/dosbox-run.sh [--mount LETTER DIR]... [--timeout SECONDS] [--cycles N|max]
#                       [--keep-log] -- COMMAND...
#
# Every --mount makes DIR drive LETTER; the first one becomes the current drive (C: is a
# good first letter). Each COMMAND is one DOS command line, run in order from a batch file
# (through `call`, so DOSBox returns and exits afterwards); a '%' meant for DOS must be written
# as '%%'. The standard output of every command is captured (DOS-side redirection) and printed
# here in order, with CR removed. The exit status is the DOS exit code (errorlevel) of the last
# command, 124 when DOSBox had to be killed after the timeout (default 60 s), or 125 when
# DOSBox failed to start or run the batch.
#
# Environment: DOSBOX (default: dosbox) names the emulator. The runner uses drive Y: for its
# own files, so Y cannot be mounted. DOSBox 0.74 ignores INT 21h 5701h (set file time) on
# mounted folders, and `attrib` does nothing there.
set -euo pipefail

usage() {
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

mounts=()
timeout_s=60
cycles=max
keep_log=0
while [ $# -gt 0 ]; do
  case $1 in
    --mount)
      [ $# -ge 3 ] || usage
      letter=$(printf '%s' "$2" | tr '[:lower:]' '[:upper:]')
      case $letter in [A-XZ]) ;; *) echo "dosbox-run: bad drive letter $2" >&2; exit 2 ;; esac
      [ -d "$3" ] || { echo "dosbox-run: no folder $3" >&2; exit 2; }
      mounts+=("$letter" "$(cd "$3" && pwd)")
      shift 3 ;;
    --timeout) [ $# -ge 2 ] || usage; timeout_s=$2; shift 2 ;;
    --cycles) [ $# -ge 2 ] || usage; cycles=$2; shift 2 ;;
    --keep-log) keep_log=1; shift ;;
    --) shift; break ;;
    -h|--help) usage ;;
    *) echo "dosbox-run: unknown option $1" >&2; usage ;;
  esac
done
[ $# -gt 0 ] || usage

work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox-run.XXXXXX")
cleanup() { [ "$keep_log" = 1 ] && echo "dosbox-run: files kept in $work" >&2 || rm -rf "$work"; }
trap cleanup EXIT

crlf() { printf '%s\r\n' "$@"; }

{
  crlf '@echo off'
  first=""
  i=0
  while [ $i -lt ${#mounts[@]} ]; do
    [ -n "$first" ] || first=${mounts[$i]}
    i=$((i + 2))
  done
  [ -n "$first" ] && crlf "${first}:"
  n=0
  for cmd in "$@"; do
    n=$((n + 1))
    crlf "$cmd > Y:\\OUT$n.TXT"
    crlf 'set RC=0'
    for e in $(seq 1 255); do crlf "if errorlevel $e set RC=$e"; done
    crlf "echo %RC% > Y:\\RC$n.TXT"
  done
  crlf 'Y:'
  crlf 'echo done > Y:\DONE.TXT'
} > "$work/RUN.BAT"

cat > "$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cputype=auto
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
mididevice=none
[dos]
xms=true
ems=true
umb=true
[autoexec]
EOF

args=(-conf "$work/dosbox.conf" -noconsole -c "mount y \"$work\"")
i=0
while [ $i -lt ${#mounts[@]} ]; do
  args+=(-c "mount ${mounts[$i]} \"${mounts[$((i + 1))]}\"")
  i=$((i + 2))
done
args+=(-c 'call Y:\RUN.BAT' -c 'exit')

# DOSBox (through SDL) takes SIGTERM and SIGINT as "quit" and exits with 0 wherever it is; it
# starts with both ignored, so that only the timeout ends it early (SIGKILL after 5 s), and a run
# that still ends early shows as one without DONE.TXT.
status=0
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" \
  timeout --kill-after=5 "$timeout_s" bash -c 'trap "" TERM INT; exec "$@"' dosbox "${DOSBOX:-dosbox}" "${args[@]}") \
  > "$work/dosbox.log" 2>&1 || status=$?

for k in $(seq 1 $#); do
  [ -f "$work/OUT$k.TXT" ] && tr -d '\r' < "$work/OUT$k.TXT"
done

if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "dosbox-run: DOSBox killed after ${timeout_s}s" >&2
  exit 124
fi
if [ ! -f "$work/DONE.TXT" ]; then
  echo "dosbox-run: DOSBox did not finish the batch (status $status)" >&2
  tail -20 "$work/dosbox.log" >&2 || true
  exit 125
fi
rc=$(tr -dc '0-9' < "$work/RC$#.TXT")
exit "${rc:-125}"
