#!/bin/bash
# Runs a restore batch in DOSBox, unattended, on host folders (or FAT disk images) mounted as the
# drives the batch expects, and leaves the result in those folders and images.
#
#   dosbox-restore.sh --hd DIR [--hd-letter C] [--floppy DIR] --tools DIR --batch 'C:\X\Y.BAT'
#                     [--mount D=DIR]... [--image L=FILE]... [--start C] [--timeout SECONDS]
#                     [--transcript FILE] [--shell]
#
#   --hd DIR        the "hard disk": mounted as --hd-letter (C by default; B for a PC-9800 booted
#                   from its one floppy drive, C with two drives). It may be left out when
#                   --mount or --image gives the drives.
#   --floppy DIR    the restore floppy, mounted as A:
#   --mount D=DIR   one more hard disk folder, mounted as D: (e.g. where the backup lies)
#   --image L=FILE  a FAT disk image in a floppy format (as `mformat -f 1440` makes it, with the
#                   long-name and alias entries mtools writes as Windows does), mounted as L: with
#                   imgmount; `--image A=FILE` is a restore floppy given as an image
#   --tools DIR     holds BATRUN.COM (and an ATTRIB.COM for the plain form); mounted as T:, which
#                   starts on the path
#   --batch PATH    the batch as DOS names it, e.g. 'A:\AUTOEXEC.BAT'
#   --start DRIVE   the drive current when the batch starts (default: the batch's own drive)
#   --transcript FILE  where to leave what the batch printed, each line it ran, and the end mark
#   --shell         run the batch by DOSBox's own shell instead of BATRUN (see below)
#
# DOSBox's shell has a built-in ATTRIB that does nothing and always wins over a program of that
# name, so the batch is run by BATRUN.COM (tests/backup/dos/batrun.asm): it passes each line,
# unchanged, to DOSBox's shell and starts Attrib lines as MS-DOS would, from the current folder
# or the path. The batch's Pause waits for a key that redirected input cannot give: BATRUN puts
# a Return into the keyboard buffer before it, so DOSBox runs without a display (SDL's dummy
# driver) and without keys sent from outside.
# BATRUN writes a transcript (T:\BATRUN.LOG, in a copy of the tools folder made for this run):
# every line before it runs, everything the commands print, and "BATRUN: end of batch" after the
# last line. DOSBox ends with 0 whenever its shell reaches `exit`, and also when it is told to
# quit (SIGTERM, SIGINT) or stops on an error of its own ("Exit to error: Can't init SDL ..."
# when a display it was given cannot be opened), so only that end mark proves that the batch ran
# through.
# With --shell the batch runs as DOS runs it, by DOSBox's own COMMAND.COM
# (`Z:\COMMAND.COM /C BATCH < T:\KEYS.TXT > T:\SHELL.LOG`): its own % expansion, If exist,
# Goto and errorlevel, Pause answered from the redirected input. Its transcript holds what the
# batch printed (not the lines it ran), and the end mark "SHELL: end of batch" is written by
# DOSBox's start-up commands once that shell has returned. Attrib lines reach DOSBox's built-in
# ATTRIB there, which does nothing; DOSBox's shell asks neither at Del *.* nor before Copy writes
# over a file (MS-DOS asks both), so the keys only answer Pause.
# Exit status: 0 when the batch ran to its last line on every drive asked for, 124 when DOSBox ran
# out of time, 125 when the batch did not run to its end or DOSBox did not mount a drive (the
# transcript and DOSBox's output then go to stderr), 2 for bad arguments.
set -euo pipefail

hd="" hd_letter=C floppy="" tools="" batch="" start="" timeout=120 transcript="" shell=""
mounts=() images=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --hd) hd=$2; shift 2 ;;
    --hd-letter) hd_letter=$2; shift 2 ;;
    --floppy) floppy=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --batch) batch=$2; shift 2 ;;
    --start) start=$2; shift 2 ;;
    --mount) mounts+=("$2"); shift 2 ;;
    --image) images+=("$2"); shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --transcript) transcript=$2; shift 2 ;;
    --shell) shell=1; shift ;;
    *) echo "dosbox-restore.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ ( -z $hd && ${#mounts[@]} -eq 0 && ${#images[@]} -eq 0 ) || -z $tools || -z $batch ]]; then
  echo "usage: dosbox-restore.sh --hd DIR [--hd-letter C] [--floppy DIR] [--mount D=DIR]... [--image L=FILE]..." \
    "--tools DIR --batch PATH" >&2
  exit 2
fi
command -v dosbox >/dev/null || { echo "dosbox-restore.sh: dosbox is not installed" >&2; exit 2; }
[[ -n $start ]] || start=${batch:0:1}

# Every drive once, on a letter DOSBox can mount; T: is the tools' own. A second mount on a
# letter would fail inside DOSBox and leave the first one standing.
used=T
claim() {  # LETTER WHAT
  local l=${1^^}
  if [[ ! $l =~ ^[A-Z]$ ]]; then echo "dosbox-restore.sh: $2: '$1' is not a drive letter" >&2; exit 2; fi
  if [[ $used == *"$l"* ]]; then echo "dosbox-restore.sh: $2: drive $l: is taken" >&2; exit 2; fi
  used+=$l
}
[[ -z $hd ]] || claim "$hd_letter" "--hd"
[[ -z $floppy ]] || claim A "--floppy"
for m in "${mounts[@]}"; do
  [[ $m == ?=* && -d ${m#*=} ]] || { echo "dosbox-restore.sh: --mount $m: not LETTER=FOLDER" >&2; exit 2; }
  claim "${m%%=*}" "--mount $m"
done
for i in "${images[@]}"; do
  [[ $i == ?=* && -f ${i#*=} ]] || { echo "dosbox-restore.sh: --image $i: not LETTER=FILE" >&2; exit 2; }
  claim "${i%%=*}" "--image $i"
  # DOSBox knows a floppy image's geometry by its size alone; a hard-disk image would need its
  # geometry given, which this runner does not do.
  case $(stat -c %s "${i#*=}") in
    163840 | 184320 | 327680 | 368640 | 737280 | 1228800 | 1474560 | 2949120) ;;
    *) echo "dosbox-restore.sh: --image $i: not the size of a floppy format" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
[[ -n ${DOSBOX_RESTORE_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
# The tools folder may be shared by runs at the same time (a build folder): the transcript is
# written beside a copy of it.
mkdir "$work/tools"
cp -R "$tools"/. "$work/tools/"
rm -f "$work/tools/BATRUN.LOG" "$work/tools/SHELL.LOG"
# A Return for each Pause the shell meets.
[[ -z $shell ]] || for _ in $(seq 64); do printf '\r\n'; done >"$work/tools/KEYS.TXT"
{
  echo "[sdl]"
  echo "fullscreen=false"
  echo "[cpu]"
  echo "cycles=max"
  echo "[autoexec]"
  [[ -z $hd ]] || echo "mount $hd_letter \"$(realpath "$hd")\""
  [[ -z $floppy ]] || echo "mount a \"$(realpath "$floppy")\" -t floppy"
  for m in "${mounts[@]}"; do echo "mount ${m%%=*} \"$(realpath "${m#*=}")\""; done
  for i in "${images[@]}"; do echo "imgmount ${i%%=*} \"$(realpath "${i#*=}")\" -t floppy"; done
  echo "mount t \"$work/tools\""
  echo "mount > T:\\MOUNTS.TXT"
  echo "set PATH=Z:\\;T:\\"
  echo "$start:"
  if [[ -n $shell ]]; then
    echo "Z:\\COMMAND.COM /C $batch < T:\\KEYS.TXT > T:\\SHELL.LOG"
    echo "echo SHELL: end of batch>>T:\\SHELL.LOG"
  else
    echo "T:\\BATRUN.COM $batch T:\\BATRUN.LOG"
  fi
  echo "exit"
} >"$work/dosbox.conf"

# DOSBox (through SDL) takes SIGTERM and SIGINT as "quit" and then exits with 0 in the middle of
# the batch: a stray `kill` or `pkill dosbox` from anywhere on the machine would pass for a
# finished run. So DOSBox starts with both ignored, and only the timeout ends it early (SIGKILL,
# 10 s after its SIGTERM).
log=$work/tools/BATRUN.LOG mark='BATRUN: end of batch'
[[ -z $shell ]] || { log=$work/tools/SHELL.LOG; mark='SHELL: end of batch'; }
status=0
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout --kill-after=10 "$timeout" bash -c 'trap "" TERM INT; exec "$@"' dosbox \
  dosbox -conf "$work/dosbox.conf" -noconsole) >"$work/dosbox.out" 2>&1 || status=$?
[[ $status -ne 137 ]] || status=124
[[ -z $transcript || ! -f $log ]] || tr -d '\r' <"$log" >"$transcript"
if [[ $status -eq 0 ]]; then
  if [[ ! -f $log ]]; then
    echo "dosbox-restore.sh: BATRUN wrote no transcript: the batch did not start" >&2
    status=125
  elif ! tr -d '\r' <"$log" | tail -n 1 | grep -qx "$mark"; then
    echo "dosbox-restore.sh: the batch did not run to its last line" >&2
    status=125
  elif grep -q '^BATRUN: the line could not be started' "$log"; then
    echo "dosbox-restore.sh: a line of the batch could not be started" >&2
    status=125
  else
    # A mount that DOSBox refused leaves the letter free; the batch then runs without that drive.
    mounted=$(tr -d '\r' <"$work/tools/MOUNTS.TXT" 2>/dev/null | sed 's/^-*//' | grep -o '^[A-Z] ' | tr -d ' \n' || true)
    for ((k = 1; k < ${#used}; k++)); do
      if [[ $mounted != *"${used:k:1}"* ]]; then
        echo "dosbox-restore.sh: DOSBox did not mount drive ${used:k:1}:" >&2
        status=125
      fi
    done
  fi
elif [[ $status -eq 124 ]]; then
  echo "dosbox-restore.sh: DOSBox ran out of time (${timeout}s)" >&2
fi
if [[ $status -ne 0 ]]; then
  [[ ! -f $log ]] || { echo "--- transcript ($log):" >&2; tr -d '\r' <"$log" >&2; }
  echo "--- DOSBox's output:" >&2
  cat "$work/dosbox.out" >&2 2>/dev/null || true
fi
exit "$status"
