# The benchmarks' corpora, built from files on this machine (none from this project); sourced by
# bench/lh5-bench.sh and bench/target-bench.sh, which describe them.
#   lh5_corpora WORK "CORPORA" LARGE_MB: builds each of CORPORA (small, mixed, large, filesN) as
#   a folder WORK/NAME (mixed always, the small files are cut from it).
lh5_corpora() {
local work=$1 corpora=$2 large_mb=$3
binaries() {  # the first existing of the given programs, resolved
  for b in "$@"; do [ -f "$b" ] && { readlink -f "$b"; return; }; done
  return 1
}
mkdir -p "$work/small" "$work/mixed"
if [ -f /usr/share/man/man1/bash.1.gz ]; then zcat /usr/share/man/man1/bash.1.gz > "$work/small/bash.1"; fi
cp /usr/share/common-licenses/GPL-3 "$work/small/"
n=0
for b in /usr/bin/cmake /usr/bin/gdb /usr/bin/wine /usr/bin/python3 /usr/bin/perl /usr/bin/bash; do
  [ -f "$b" ] || continue
  head -c 3000000 "$(readlink -f "$b")" > "$work/small/$(basename "$b").bin"
  n=$((n + 1))
  [ $n -ge 2 ] && break
done

# Man pages in a fixed order, as text. (head ends the pipes early: no pipefail here.)
set +o pipefail
find /usr/share/man/man1 /usr/share/man/man3 -name '*.gz' 2>/dev/null | LC_ALL=C sort | head -4000 |
  xargs zcat -f 2>/dev/null | head -c 5000000 > "$work/mixed/manpages.txt"
find /usr/share/doc -name copyright | LC_ALL=C sort | xargs cat 2>/dev/null | head -c 1500000 > "$work/mixed/licenses.txt"
# Random words drawn from the man text: text-like statistics without long repeats.
tr -cs 'A-Za-z' '\n' < "$work/mixed/manpages.txt" | awk 'length($0) > 2' | head -200000 |
  awk 'BEGIN { srand(16) } { w[n++] = $0 } END {
         out = 0; line = "";
         while (out < 3000000) {
           word = w[int(rand() * n)]; line = line word " "; out += length(word) + 1;
           if (length(line) > 70) { print line; line = "" }
         } }' > "$work/mixed/words.txt"
head -c 4000000 "$(binaries /usr/bin/gdb /usr/bin/cmake /usr/bin/python3 /usr/bin/perl)" > "$work/mixed/program.bin"
head -c 2000000 "$(binaries /usr/lib/x86_64-linux-gnu/libstdc++.so.6 /usr/bin/bash)" > "$work/mixed/library.so"
head -c 3000000 /dev/zero | openssl enc -aes-128-ctr -K 000102030405060708090a0b0c0d0e0f \
  -iv 00000000000000000000000000000000 -nosalt 2>/dev/null > "$work/mixed/noise.bin"
if [[ " $corpora " == *" large "* ]]; then
  mkdir -p "$work/large"
  # Libraries, programs and texts as a disk holds them, in a fixed order, up to the size asked.
  find /usr/lib/x86_64-linux-gnu /usr/bin /usr/share/doc /usr/share/man -type f -size -20M 2>/dev/null |
    LC_ALL=C sort | xargs cat 2>/dev/null | head -c $((large_mb * 1048576)) > "$work/large/system.img"
  [ "$(wc -c < "$work/large/system.img")" -eq $((large_mb * 1048576)) ] ||
    { echo "lh5-bench: could not build the large corpus" >&2; exit 2; }
fi
set -o pipefail
for f in "$work"/mixed/*; do
  [ "$(wc -c < "$f")" -gt 1000000 ] || { echo "lh5-bench: could not build $f" >&2; exit 2; }
done
# Small files: slices of the mixed corpus (noise included, as a disk has compressed files too).
for c in $corpora; do
  case $c in files*) ;; *) continue ;; esac
  python3 - "$work/mixed" "$work/$c" "${c#files}" <<'PY'
import os, random, sys
src, dst, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
blobs = [open(os.path.join(src, n), 'rb').read() for n in sorted(os.listdir(src))]
os.makedirs(dst)
rng = random.Random(22)
for i in range(count):
    size = int(100 * (4096 / 100) ** rng.random())
    blob = blobs[rng.randrange(len(blobs))]
    at = rng.randrange(len(blob) - size)
    ext = ('txt', 'dat', 'ini', 'sys')[i % 4]
    with open(os.path.join(dst, 'f%05d.%s' % (i, ext)), 'wb') as f:
        f.write(blob[at:at + size])
PY
done
}
