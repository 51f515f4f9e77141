#!/usr/bin/env bash
# The archiver on a model of the machines it is for (an i486 or a Pentium, one CPU): counted,
# not timed, so that it says what a Pentium would spend whatever this machine is doing.
# Beside bench/lh5-bench.sh, which times the commands here.
#
# Built as the shipped library is built: i486 code tuned for the Pentium (-m32 -march=i486
# -mtune=pentium), the packing, unpacking and archive code at -O2 and the rest at -Os, by this
# machine's gcc as static 32-bit Linux programs (the Win32 build cannot run under the counter).
# The peer is zlib's deflate at level 6 (bench/zlib_peer.c: gzip -6 -c FILE..., one member per
# file), built from zlib's own sources with the same compiler and flags; "zlib -6 + inflate"
# also decodes what it wrote, as our a checks its archive.
#
# Each command runs once under cachegrind with a Pentium's caches: 8 KB instruction and 8 KB
# data L1 (2-way, 32-byte lines), 256 KB L2 (direct-mapped, 32-byte lines, shared); its branch
# predictor is cachegrind's, not the Pentium's. Start-up (a run that only prints the usage) is
# taken off every figure. Printed per corpus: instructions, L1 misses (instruction and data,
# reads and writes), L2 misses and mispredicted branches, per input byte and per member, and
# the cycles of this model of a 100 MHz Pentium (P54C, 66 MHz bus, 256 KB L2):
#   cycles = instructions + 9 x L1 read misses (a line from the L2)
#            + 11 x L2 read misses (the rest of a line from memory) + 4 x mispredicted branches
# (write misses cost nothing: the Pentium does not fill a line on a write miss, its write
# buffers take the write), then ours as a ratio to zlib -6.
# Asserts nothing; it is a measurement.
#   bench/target-bench.sh
# TARGET_BENCH_CORPORA picks corpora (default "small mixed files3000 tiny1000"; those of
# lh5-bench.sh, and tinyN: N files of 16 bytes, where the cost of a member is all there is);
# TARGET_BENCH_ZLIB=DIR takes zlib's sources from DIR (default: the zlib bundled with Debian's
# gcc-12-source, installed when missing); LH5_BENCH_SOURCES=DIR builds the archiver from
# another source tree (before/after); LH5_BENCH_KEEP=DIR keeps everything in DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${LH5_BENCH_SOURCES:-$root}
corpora=${TARGET_BENCH_CORPORA:-small mixed files3000 tiny1000}
if [ -n "${LH5_BENCH_KEEP:-}" ]; then
  work=$LH5_BENCH_KEEP; rm -rf "$work"; mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/target-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
command -v valgrind >/dev/null || $SUDO apt-get install -y -qq valgrind >/dev/null
for t in valgrind gcc g++ python3 openssl; do
  command -v "$t" >/dev/null || { echo "target-bench: $t not found" >&2; exit 2; }
done

# ---- zlib's sources --------------------------------------------------------------------------
zlib=${TARGET_BENCH_ZLIB:-}
if [ -z "$zlib" ]; then
  tarball=$(ls /usr/src/gcc-12/gcc-*.tar.* 2>/dev/null | head -1 || true)
  if [ -z "$tarball" ]; then
    $SUDO apt-get install -y -qq gcc-12-source >/dev/null
    tarball=$(ls /usr/src/gcc-12/gcc-*.tar.* | head -1)
  fi
  tar -xf "$tarball" -C "$work" --wildcards '*/zlib/*.[ch]'
  zlib=$(ls -d "$work"/gcc-*/zlib)
fi
zver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")

# ---- the builds ------------------------------------------------------------------------------
flags="-m32 -march=i486 -mtune=pentium -DNDEBUG"
echo "building lzhtool from $src and zlib $zver from $zlib (gcc $(gcc -dumpfullversion) $flags, static)"
mkdir -p "$work/obj"
for f in lh5_encoder.cpp lzh_archive.cpp; do
  g++ -std=c++17 -O2 $flags -I"$src" -c "$src/archiver/$f" -o "$work/obj/$f.o"
done
gcc -O2 $flags -I"$src" -c "$src/archiver/lzh_decode.c" -o "$work/obj/lzh_decode.o"
for f in "$src"/archiver/lzhtool.cpp "$src"/archiver/unlha.cpp "$src"/archiver/archive_files_posix.cpp \
         $(ls "$src"/archiver/archive_files.cpp 2>/dev/null) "$root/tests/archiver/sfx_stub_standin.cpp"; do
  g++ -std=c++17 -Os $flags -I"$src" -c "$f" -o "$work/obj/$(basename "$f").o"
done
g++ -m32 -static "$work"/obj/*.o -o "$work/lzhtool"
gcc -O2 $flags -static -I"$zlib" "$root/bench/zlib_peer.c" "$zlib"/adler32.c "$zlib"/crc32.c \
  "$zlib"/deflate.c "$zlib"/trees.c "$zlib"/zutil.c "$zlib"/inflate.c "$zlib"/inftrees.c "$zlib"/inffast.c \
  -o "$work/zlib_peer"

# ---- corpora ---------------------------------------------------------------------------------
. "$root/bench/lh5-corpora.sh"
lh5_corpora "$work" "$(tr ' ' '\n' <<< "$corpora" | grep -v '^tiny' | tr '\n' ' ')" 200
for c in $corpora; do
  case $c in tiny*) ;; *) continue ;; esac
  mkdir -p "$work/$c"
  python3 - "$work/mixed/words.txt" "$work/$c" "${c#tiny}" <<'PY'
import os, sys
text, dst, count = open(sys.argv[1], 'rb').read(), sys.argv[2], int(sys.argv[3])
for i in range(count):
    with open(os.path.join(dst, 't%05d.ini' % i), 'wb') as f:
        f.write(text[i * 16:i * 16 + 16])
PY
done

# ---- counting --------------------------------------------------------------------------------
# counted OUT COMMAND...: runs COMMAND under the model; OUT gets its totals
#   instructions L1-read-misses L1-write-misses L2-read-misses L2-write-misses mispredicts
counted() {
  local out=$1; shift
  valgrind --tool=cachegrind --cache-sim=yes --branch-sim=yes --I1=8192,2,32 --D1=8192,2,32 \
    --LL=262144,1,32 --cachegrind-out-file="$out.cg" "$@" > /dev/null 2> "$out.log" || true
  # events: Ir I1mr ILmr Dr D1mr DLmr Dw D1mw DLmw Bc Bcm Bi Bim
  awk '/^summary:/ { print $2, $3 + $6, $9, $4 + $7, $10, $12 + $14 }' "$out.cg" > "$out"
  [ -s "$out" ] || { echo "target-bench: no counts for $*" >&2; cat "$out.log" >&2; exit 1; }
}
counted "$work/start" "$work/lzhtool"
counted "$work/zstart" "$work/zlib_peer"

# row LABEL COUNTS START BYTES MEMBERS: prints the counts per byte and per member, returns cycles
cycles_of() {  # cycles_of COUNTS START
  awk 'NR == FNR { for (i = 1; i <= 6; i++) s[i] = $i; next }
       { for (i = 1; i <= 6; i++) v[i] = $i - s[i]
         printf "%.0f\n", v[1] + 9 * v[2] + 11 * v[4] + 4 * v[6] }' "$2" "$1"
}
row() {
  local label=$1 counts=$2 start=$3 bytes=$4 members=$5
  awk -v label="$label" -v bytes="$bytes" -v members="$members" '
    NR == FNR { for (i = 1; i <= 6; i++) s[i] = $i; next }
    { for (i = 1; i <= 6; i++) v[i] = $i - s[i]
      l1 = v[2] + v[3]; l2 = v[4] + v[5]; c = v[1] + 9 * v[2] + 11 * v[4] + 4 * v[6]
      printf "%-22s %7.1f %7.3f %7.4f %6.3f | %9.0f %7.0f %6.1f %6.0f | %7.2f\n", label,
        v[1] / bytes, l1 / bytes, l2 / bytes, v[6] / bytes,
        v[1] / members, l1 / members, l2 / members, v[6] / members, c / 1e8 }' "$start" "$counts"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "model: cycles = instructions + 9 x L1 read misses + 11 x L2 read misses + 4 x mispredicted branches"
echo "(start-up taken off: ours $(cut -d' ' -f1 "$work/start") instructions, zlib_peer $(cut -d' ' -f1 "$work/zstart"))"
for c in $corpora; do
  dir=$work/$c
  files=("$dir"/*)
  bytes=$(cat "${files[@]}" | wc -c)
  members=${#files[@]}
  out=$work/out-$c; mkdir -p "$out"
  counted "$out/a" "$work/lzhtool" a "$out/ours.lzh" "$dir/*"
  counted "$out/s" "$work/lzhtool" s -gu1 "$out/ours.lzh" "$out" -grours.exe
  counted "$out/t" "$work/lzhtool" t "$out/ours.lzh"
  counted "$out/z" "$work/zlib_peer" "$out/peer.gz" "${files[@]}"
  counted "$out/zc" "$work/zlib_peer" -check "$out/peer.gz" "${files[@]}"
  echo
  echo "== $c: $members files, $bytes bytes; ours $(wc -c < "$out/ours.lzh") bytes, zlib -6 $(wc -c < "$out/peer.gz")"
  printf '%-22s %31s | %32s | %s\n' "" "per input byte" "per member" "model"
  printf '%-22s %7s %7s %7s %6s | %9s %7s %6s %6s | %7s\n' "" instr L1miss L2miss mispr instr L1miss L2miss mispr seconds
  row "ours a (check incl.)" "$out/a" "$work/start" "$bytes" "$members"
  row "ours s" "$out/s" "$work/start" "$bytes" "$members"
  row "ours t" "$out/t" "$work/start" "$bytes" "$members"
  row "zlib -6" "$out/z" "$work/zstart" "$bytes" "$members"
  row "zlib -6 + inflate" "$out/zc" "$work/zstart" "$bytes" "$members"
  ca=$(cycles_of "$out/a" "$work/start"); cs=$(cycles_of "$out/s" "$work/start")
  cz=$(cycles_of "$out/z" "$work/zstart"); czc=$(cycles_of "$out/zc" "$work/zstart")
  ia=$(awk 'NR == FNR { s = $1; next } { print $1 - s }' "$work/start" "$out/a")
  iz=$(awk 'NR == FNR { s = $1; next } { print $1 - s }' "$work/zstart" "$out/z")
  echo "model cycles: a / zlib -6 $(ratio "$ca" "$cz"), a + s / zlib -6 $(ratio $((ca + cs)) "$cz"), a / (zlib -6 + inflate) $(ratio "$ca" "$czc"); instructions a / zlib -6 $(ratio "$ia" "$iz")"
done
