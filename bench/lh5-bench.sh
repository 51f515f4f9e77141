#!/usr/bin/env bash
# Compares our archiver with gzip -9, gzip -6 and jlha ao5 (an outside -lh5- encoder), and our
# check with lhasa's, on two corpora built from files on this machine:
#   small: the bash man page, the GPL-3 text and the first 3,000,000 bytes of two binaries;
#   mixed: about 18 MB of man-page text, package copyright texts, a text of random words, binaries
#          (an executable, a shared library) and incompressible noise.
# Ours is the real `a` command of lzhtool (reading the files, encoding, writing the archive and
# decoding it again for the check), also with -zf (speed over size) where the sources have it,
# and `t` for decoding. Every time is the median of RUNS
# runs, on one CPU (taskset -c 0, or LH5_BENCH_CPU) and on all; peers are measured in the same run. Prints sizes,
# times and ours as ratios to each peer. Asserts nothing; it is a measurement.
#   bench/lh5-bench.sh [RUNS]                            (default 5)
# LH5_BENCH_WIN32=1 also times the Win32 archiver as each compiler makes it, under Wine: built by
# Debian's mingw compiler with its defaults (Pentium Pro code and runtime, as shipped before)
# and by the i486 cross compilers of tools/toolchain.sh with the shipped build's flags; the
# ratio i486/stock is the cost of running on the machines' processors.
# LH5_BENCH_SOURCES=DIR builds the archiver from another source tree (an older version, to
# compare before and after); LH5_BENCH_CPUS="one" measures on one CPU only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${LH5_BENCH_SOURCES:-$root}
runs=${1:-5}
cpus=${LH5_BENCH_CPUS:-one all}
one_cpu=${LH5_BENCH_CPU:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/lh5-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
for t in gzip jlha lhasa openssl bc taskset; do
  command -v "$t" >/dev/null || { echo "lh5-bench: $t not found" >&2; exit 2; }
done

# ---- corpora ---------------------------------------------------------------------------------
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
set -o pipefail
for f in "$work"/mixed/*; do
  [ "$(wc -c < "$f")" -gt 1000000 ] || { echo "lh5-bench: could not build $f" >&2; exit 2; }
done

# ---- our archiver, built from its sources ----------------------------------------------------
echo "building lzhtool from $src (g++ -O2)"
gcc -O2 -DNDEBUG -I"$src" -c "$src"/archiver/lzh_decode.c -o "$work/lzh_decode.o"
g++ -std=c++17 -O2 -DNDEBUG -I"$src" -pthread "$src"/archiver/lzhtool.cpp "$src"/archiver/unlha.cpp \
  "$src"/archiver/lh5_encoder.cpp "$src"/archiver/lzh_archive.cpp "$src"/archiver/archive_files_posix.cpp \
  $(ls "$src"/archiver/archive_files.cpp 2>/dev/null) "$root/tests/archiver/sfx_stub_standin.cpp" "$work/lzh_decode.o" -o "$work/lzhtool"

win32=${LH5_BENCH_WIN32:-}
if [ -n "$win32" ]; then
  i486=$("$root/tools/toolchain.sh")/bin/i686-w64-mingw32-
  win32_lzhtool() {  # win32_lzhtool OUT CC CXX FLAGS...
    local out=$1 cc=$2 cxx=$3; shift 3
    echo "building $(basename "$out") ($cxx $*)"
    "$cc" "$@" -DNDEBUG -I"$src" -c "$src"/archiver/lzh_decode.c -o "$out.o"
    "$cxx" -std=c++17 "$@" -DNDEBUG -I"$src" -static "$src"/archiver/lzhtool.cpp \
      "$src"/archiver/unlha.cpp "$src"/archiver/lh5_encoder.cpp "$src"/archiver/lzh_archive.cpp \
      "$src"/archiver/archive_files_win32.cpp $(ls "$src"/archiver/archive_files.cpp 2>/dev/null) \
      "$root/tests/archiver/sfx_stub_standin.cpp" "$out.o" -o "$out"
  }
  win32_lzhtool "$work/stock.exe" i686-w64-mingw32-gcc-win32 i686-w64-mingw32-g++-win32 -O3
  # The shipped library builds its packing and unpacking loops with -O2 (LH5_BENCH_I486_OPT).
  win32_lzhtool "$work/i486.exe" "${i486}gcc" "${i486}g++" "${LH5_BENCH_I486_OPT:--O2}" -march=i486 -mtune=pentium
  export WINEPREFIX=$work/wineprefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  mkdir -p "$WINEPREFIX"
  wineserver -p  # one server for every run: the times are the archiver's, not Wine's start-up
  wineboot -i >/dev/null 2>&1
  trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
fi
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# ---- timing ----------------------------------------------------------------------------------
now() { date +%s.%N; }
median_of() {  # median_of COMMAND... : median wall time of $runs runs
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(now); "$@"; t1=$(now)
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | LC_ALL=C sort -g | awk '{ t[NR] = $1 } END {
    print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
ratio() { echo "scale=3; $1 / $2" | bc -l; }

bench_corpus() {  # bench_corpus NAME PREFIX...
  local name=$1 dir=$work/$1; shift
  local files=("$dir"/*) names=()
  for f in "${files[@]}"; do names+=("$(basename "$f")"); done
  local total; total=$(cat "${files[@]}" | wc -c)
  local out=$work/out-$name
  rm -rf "$out"; mkdir -p "$out"
  gz() { for f in "${files[@]}"; do gzip "-$1" -c "$f" > "$out/$(basename "$f").gz$1"; done; }
  jl() { rm -f "$out/peer.lzh"; (cd "$dir" && jlha ao5 "$out/peer.lzh" "${names[@]}" > /dev/null 2>&1); }
  us() { rm -f "$out/ours.lzh"; "$work/lzhtool" a "$out/ours.lzh" "$dir/*" > /dev/null; }
  usf() { rm -f "$out/fast.lzh"; "$work/lzhtool" a -zf "$out/fast.lzh" "$dir/*" > /dev/null; }
  ust() { "$work/lzhtool" t "$out/ours.lzh" > /dev/null; }
  lht() { lhasa t "$out/ours.lzh" > /dev/null; }
  gz 9; gz 6; jl; us
  # -zf (speed over size) where the sources have it.
  local fast=1; usf 2> /dev/null || fast=0
  local s_gz9 s_gz6 s_jl s_us
  s_gz9=$(cat "$out"/*.gz9 | wc -c); s_gz6=$(cat "$out"/*.gz6 | wc -c)
  s_jl=$(wc -c < "$out/peer.lzh"); s_us=$(wc -c < "$out/ours.lzh")
  echo
  echo "== corpus $name: ${#files[@]} files, $total bytes"
  for f in "${files[@]}"; do printf '   %-16s %10d\n' "$(basename "$f")" "$(wc -c < "$f")"; done
  printf '%-24s %10s %12s\n' "" bytes "ours/bytes"
  printf '%-24s %10d %12s\n' "gzip -9 (per file)" "$s_gz9" "$(ratio "$s_us" "$s_gz9")" \
    "gzip -6 (per file)" "$s_gz6" "$(ratio "$s_us" "$s_gz6")" "jlha ao5" "$s_jl" "$(ratio "$s_us" "$s_jl")"
  printf '%-24s %10d\n' "ours a" "$s_us"
  [ $fast = 0 ] || printf '%-24s %10d %12s\n' "ours a -zf" "$(wc -c < "$out/fast.lzh")" \
    "$(ratio "$(wc -c < "$out/fast.lzh")" "$s_gz9") x gzip -9, $(ratio "$(wc -c < "$out/fast.lzh")" "$s_jl") x jlha"
  local all; all=$(taskset -pc $$ | sed 's/.*: //')
  for c in $cpus; do
    # Pinning this shell pins every command it starts.
    if [ "$c" = one ]; then taskset -pc "$one_cpu" $$ > /dev/null; else taskset -pc "$all" $$ > /dev/null; fi
    local t_gz9 t_gz6 t_jl t_us t_ust t_lht
    t_gz9=$(median_of gz 9); t_gz6=$(median_of gz 6); t_jl=$(median_of jl)
    t_us=$(median_of us); t_ust=$(median_of ust); t_lht=$(median_of lht)
    echo "-- $name, $([ "$c" = one ] && echo "one CPU (taskset -c $one_cpu)" || echo "all $(nproc) CPUs"), median of $runs runs"
    printf '%-24s %9s %12s\n' "" seconds "ours/seconds"
    printf '%-24s %9.3f %12s\n' "gzip -9" "$t_gz9" "$(ratio "$t_us" "$t_gz9")" "gzip -6" "$t_gz6" "$(ratio "$t_us" "$t_gz6")" \
      "jlha ao5" "$t_jl" "$(ratio "$t_us" "$t_jl")"
    printf '%-24s %9.3f\n' "ours a (check included)" "$t_us"
    [ $fast = 0 ] || { local t_usf; t_usf=$(median_of usf)
      printf '%-24s %9.3f %12s\n' "ours a -zf" "$t_usf" "$(ratio "$t_usf" "$t_gz6") x gzip -6"; }
    printf '%-24s %9.3f %12s\n' "lhasa t (decode)" "$t_lht" "$(ratio "$t_ust" "$t_lht")"
    printf '%-24s %9.3f\n' "ours t (decode)" "$t_ust"
    if [ -n "$win32" ]; then
      # The Wine server runs on the CPUs of this pass; a run that only starts the program (its
      # usage text) is the start-up cost taken off both builds' times in the ratios.
      wineserver -k 2>/dev/null || true; wineserver -w; wineserver -p
      w0() { wine "$work/stock.exe" > /dev/null 2>&1 || true; }
      wa() { rm -f "$out/$1.lzh"; wine "$work/$1.exe" a "$(winpath "$out/$1.lzh")" "$(winpath "$dir")\\*" > /dev/null; }
      wt() { wine "$work/$1.exe" t "$(winpath "$out/$1.lzh")" > /dev/null; }
      wa stock; wa i486
      cmp -s "$out/stock.lzh" "$out/i486.lzh" || echo "lh5-bench: the two Win32 builds wrote different archives" >&2
      local t_w0 t_sa t_ia t_st t_it
      t_w0=$(median_of w0)
      t_sa=$(median_of wa stock); t_ia=$(median_of wa i486); t_st=$(median_of wt stock); t_it=$(median_of wt i486)
      net() { echo "$1 - $t_w0" | bc -l; }
      printf '%-24s %9.3f\n' "Wine start (usage only)" "$t_w0"
      printf '%-24s %9.3f\n' "Win32 stock a (Wine)" "$t_sa"
      printf '%-24s %9.3f %12s\n' "Win32 i486 a (Wine)" "$t_ia" "$(ratio "$(net "$t_ia")" "$(net "$t_sa")") x stock, start taken off"
      printf '%-24s %9.3f\n' "Win32 stock t (Wine)" "$t_st"
      printf '%-24s %9.3f %12s\n' "Win32 i486 t (Wine)" "$t_it" "$(ratio "$(net "$t_it")" "$(net "$t_st")") x stock, start taken off"
    fi
  done
  taskset -pc "$all" $$ > /dev/null
}
bench_corpus small
bench_corpus mixed
echo
echo "(goal: size <= gzip -9 and <= 0.98 x jlha, time <= gzip -6; $(nproc) cores here)"
