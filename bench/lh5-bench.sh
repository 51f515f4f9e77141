#!/usr/bin/env bash
# Compares our -lh5- encoder with gzip -9, gzip -6 and jlha ao5 on a corpus built from files
# on this machine: the bash man page, the GPL-3 text and the first MAX bytes of two large
# binaries (cmake, gdb, or what exists). Prints sizes and times, and ours as ratios to each.
# Asserts nothing; it is a measurement.
#   bench/lh5-bench.sh [MAX_BYTES_PER_BINARY]     (default 3000000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
max=${1:-3000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/lh5-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"

# corpus
if [ -f /usr/share/man/man1/bash.1.gz ]; then zcat /usr/share/man/man1/bash.1.gz > "$work/corpus/bash.1"; fi
for f in /usr/share/common-licenses/GPL-3; do [ -f "$f" ] && cp "$f" "$work/corpus/"; done
n=0
for b in /usr/bin/cmake /usr/bin/gdb /usr/bin/wine /usr/bin/python3 /usr/bin/perl /usr/bin/bash; do
  [ -f "$b" ] || continue
  real=$(readlink -f "$b")
  head -c "$max" "$real" > "$work/corpus/$(basename "$b").bin"
  n=$((n + 1))
  [ $n -ge 2 ] && break
done
files=("$work"/corpus/*)
total=$(cat "${files[@]}" | wc -c)

echo "building the benchmark (g++ -O2)"
g++ -std=c++17 -O2 -DNDEBUG -I"$root" -pthread "$root/bench/lh5_bench.cpp" "$root/archiver/lh5_encoder.cpp" \
  "$root/archiver/lzh_archive.cpp" -x c "$root/archiver/lzh_decode.c" -o "$work/lh5_bench"

now() { date +%s.%N; }
best_of() {  # best_of N COMMAND... : fastest wall time of N runs
  local n=$1 best=""; shift
  for _ in $(seq "$n"); do
    local t0 t1 t; t0=$(now); "$@"; t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
gz() { for f in "${files[@]}"; do gzip "-$1" -c "$f" > "$f.gz$1"; done; }
jl() { rm -f "$work/peer.lzh"; (cd "$work/corpus" && jlha ao5 "$work/peer.lzh" "${files[@]##*/}" > /dev/null 2>&1); }

t_gz9=$(best_of 3 gz 9); s_gz9=$(cat "$work"/corpus/*.gz9 | wc -c); rm -f "$work"/corpus/*.gz9
t_gz6=$(best_of 3 gz 6); s_gz6=$(cat "$work"/corpus/*.gz6 | wc -c); rm -f "$work"/corpus/*.gz6
t_jl=$(best_of 1 jl); s_jl=$(wc -c < "$work/peer.lzh")
read -r s_us t_us < <("$work/lh5_bench" --repeat 3 "${files[@]}")
read -r s_us1 t_us1 < <("$work/lh5_bench" --repeat 3 --threads 1 "${files[@]}")

echo
echo "corpus: ${#files[@]} files, $total bytes:"
for f in "${files[@]}"; do printf '  %-16s %10d\n' "$(basename "$f")" "$(wc -c < "$f")"; done
echo
printf '%-22s %10s %9s\n' tool bytes seconds
printf '%-22s %10d %9.3f\n' "gzip -9 (per file)" "$s_gz9" "$t_gz9" "gzip -6 (per file)" "$s_gz6" "$t_gz6" \
  "jlha ao5 (archive)" "$s_jl" "$t_jl" "ours -lh5-, 1 thread" "$s_us1" "$t_us1" "ours -lh5-, threads" "$s_us" "$t_us"
echo
ratio() { echo "scale=3; $1 / $2" | bc -l; }
printf '%-22s %10s %10s %10s\n' "ours / ..." "gzip -9" "gzip -6" "jlha ao5"
printf '%-22s %10s %10s %10s\n' "size" "$(ratio "$s_us" "$s_gz9")" "$(ratio "$s_us" "$s_gz6")" "$(ratio "$s_us" "$s_jl")"
printf '%-22s %10s %10s %10s\n' "time, 1 thread" "$(ratio "$t_us1" "$t_gz9")" "$(ratio "$t_us1" "$t_gz6")" "$(ratio "$t_us1" "$t_jl")"
printf '%-22s %10s %10s %10s\n' "time, threads" "$(ratio "$t_us" "$t_gz9")" "$(ratio "$t_us" "$t_gz6")" "$(ratio "$t_us" "$t_jl")"
echo "(goal: size <= gzip -9, time <= gzip -6; $(nproc) cores here)"
