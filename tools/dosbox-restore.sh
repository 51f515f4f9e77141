#!/bin/bash
# Runs a restore batch in DOSBox, unattended, on host folders mounted as the drives the batch
# expects, and leaves the result in those folders.
#
#   dosbox-restore.sh --hd DIR [--hd-letter C] [--floppy DIR] --tools DIR --batch 'C:\X\Y.BAT'
#                     [--start C] [--timeout SECONDS]
#
#   --hd DIR        the "hard disk": mounted as --hd-letter (C by default; B for a PC-9800 booted
#                   from its one floppy drive, C with two drives)
#   --floppy DIR    the restore floppy, mounted as A:
#   --mount D=DIR   one more hard disk folder, mounted as D: (e.g. where the backup lies)
#   --tools DIR     holds BATRUN.COM (and an ATTRIB.COM for the plain form); mounted as T:, which
#                   starts on the path
#   --batch PATH    the batch as DOS names it, e.g. 'A:\AUTOEXEC.BAT'
#   --start DRIVE   the drive current when the batch starts (default: the batch's own drive)
#
# DOSBox's shell has a built-in ATTRIB that does nothing and always wins over a program of that
# name, so the batch is run by BATRUN.COM (tests/backup/dos/batrun.asm): it passes each line,
# unchanged, to DOSBox's shell and starts Attrib lines as MS-DOS would, from the current folder
# or the path. The batch's Pause waits for a key that redirected input cannot give, so DOSBox runs
# in a virtual X display and gets a Return key every half second until it ends.
# Exit status: 0 when DOSBox ended by itself, 124 when it ran out of time, 2 for bad arguments.
set -euo pipefail

hd="" hd_letter=C floppy="" tools="" batch="" start="" timeout=120
mounts=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --hd) hd=$2; shift 2 ;;
    --hd-letter) hd_letter=$2; shift 2 ;;
    --floppy) floppy=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --batch) batch=$2; shift 2 ;;
    --start) start=$2; shift 2 ;;
    --mount) mounts+=("$2"); shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) echo "dosbox-restore.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z $hd || -z $tools || -z $batch ]]; then
  echo "usage: dosbox-restore.sh --hd DIR [--hd-letter C] [--floppy DIR] --tools DIR --batch PATH" >&2
  exit 2
fi
for tool in dosbox xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "dosbox-restore.sh: $tool is not installed" >&2; exit 2; }
done
[[ -n $start ]] || start=${batch:0:1}

work=$(mktemp -d)
[[ -n ${DOSBOX_RESTORE_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
{
  echo "[sdl]"
  echo "fullscreen=false"
  echo "[cpu]"
  echo "cycles=max"
  echo "[autoexec]"
  echo "mount $hd_letter \"$(realpath "$hd")\""
  [[ -z $floppy ]] || echo "mount a \"$(realpath "$floppy")\" -t floppy"
  for m in "${mounts[@]}"; do echo "mount ${m%%=*} \"$(realpath "${m#*=}")\""; done
  echo "mount t \"$(realpath "$tools")\""
  echo "set PATH=Z:\\;T:\\"
  echo "$start:"
  echo "T:\\BATRUN.COM $batch"
  echo "exit"
} >"$work/dosbox.conf"

cat >"$work/run.sh" <<'RUN'
#!/bin/bash
SDL_AUDIODRIVER=dummy dosbox -conf "$1/dosbox.conf" -noconsole >"$1/dosbox.out" 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
  for w in $(xdotool search --class dosbox 2>/dev/null); do xdotool key --window "$w" Return 2>/dev/null || true; done
  sleep 0.5
done
wait "$pid"
RUN
chmod +x "$work/run.sh"
status=0
timeout "$timeout" xvfb-run -a -s "-screen 0 800x600x24" "$work/run.sh" "$work" || status=$?
exit "$status"
