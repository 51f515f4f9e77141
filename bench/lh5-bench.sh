#!/usr/bin/env bash
# Compares our archiver with gzip -9, gzip -6 and jlha ao5 (an outside -lh5- encoder), and our
# check with lhasa's, on corpora built from files on this machine (none from this project):
#   small: the bash man page, the GPL-3 text and the first 3,000,000 bytes of two binaries;
#   mixed: about 18 MB of man-page text, package copyright texts, a text of random words, binaries
#          (an executable, a shared library) and incompressible noise;
#   large: one file of LH5_BENCH_LARGE_MB MiB (default 200) of the system's libraries, programs
#          and texts, one after another;
#   files300, files3000, files32767: that many files of 100 B to 4 KB (sizes spread evenly on a
#          log scale), cut from the mixed corpus; the same sizes and sources at every count, so
#          the time per MB can be compared across counts.
# Ours is the real `a` command of lzhtool (reading the files, encoding, writing the archive and
# decoding it again for the check), given one pattern and, for the many-file corpora, the list
# of all names; also with -zf (speed over size) where the sources have it, and `t` for decoding.
# gzip compresses each file on its own, all in one process. Every command runs once a round,
# RUNS rounds, on one CPU (taskset, CPU 0 unless LH5_BENCH_CPU says) and on all; a time is the
# median CPU time with its spread (largest minus smallest, as a share of the median), a ratio the
# median of the rounds' ratios. Prints sizes, times, MB/s and ours as ratios to each peer.
# Asserts nothing; it is a measurement.
#   bench/lh5-bench.sh [RUNS]                            (default 5)
# LH5_BENCH_WIN32=1 also times the Win32 archiver as each compiler makes it, under Wine: built by
# Debian's mingw compiler with its defaults (Pentium Pro code and runtime, as shipped before)
# and by the i486 cross compilers of tools/toolchain.sh with the shipped build's flags; the
# ratio i486/stock is the cost of running on the machines' processors.
# LH5_BENCH_SOURCES=DIR builds the archiver from another source tree (an older version, to
# compare before and after); LH5_BENCH_CPUS="one" measures on one CPU only, LH5_BENCH_CPU=N on
# which (default 0);
# LH5_BENCH_CORPORA="mixed files3000" picks corpora (default: all of them);
# LH5_BENCH_CXXFLAGS adds compiler flags (-m32 -march=i486 -mtune=pentium: the i486/Pentium
# build, which has no conditional moves); LH5_BENCH_KEEP=DIR builds everything in DIR (emptied
# first) and keeps it, corpora and lzhtool, for profiling.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${LH5_BENCH_SOURCES:-$root}
runs=${1:-5}
cpus=${LH5_BENCH_CPUS:-one all}
cpu=${LH5_BENCH_CPU:-0}
corpora=${LH5_BENCH_CORPORA:-small mixed large files300 files3000 files32767}
large_mb=${LH5_BENCH_LARGE_MB:-200}
extra_flags=${LH5_BENCH_CXXFLAGS:-}
if [ -n "${LH5_BENCH_KEEP:-}" ]; then
  work=$LH5_BENCH_KEEP; rm -rf "$work"; mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/lh5-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
for t in gzip jlha lhasa openssl bc taskset python3; do
  command -v "$t" >/dev/null || { echo "lh5-bench: $t not found" >&2; exit 2; }
done

# ---- corpora ---------------------------------------------------------------------------------
. "$root/bench/lh5-corpora.sh"
lh5_corpora "$work" "$corpora" "$large_mb"

# ---- our archiver, built from its sources ----------------------------------------------------
echo "building lzhtool from $src (g++ -O2 $extra_flags)"
gcc -O2 -DNDEBUG $extra_flags -I"$src" -c "$src"/archiver/lzh_decode.c -o "$work/lzh_decode.o"
g++ -std=c++17 -O2 -DNDEBUG $extra_flags -I"$src" -pthread "$src"/archiver/lzhtool.cpp "$src"/archiver/unlha.cpp \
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
# Each round runs every command once, in turn, so that a machine that slows down or speeds up
# weighs on all alike; a time is the CPU time (user + system) the command and its children
# took, which other programs on the machine disturb less than the wall clock.
cpu_of() {  # cpu_of COMMAND... : its CPU seconds
  local TIMEFORMAT='%3U %3S' spent
  spent=$( { time "$@" > /dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.3f\n", $1 + $2 }' <<< "$spent"
}
declare -A T  # T[COMMAND]: its times, one a round
time_rounds() {  # time_rounds COMMAND...
  local c
  for c in "$@"; do T[$c]=""; done
  for _ in $(seq "$runs"); do
    for c in "$@"; do T[$c]+="$(cpu_of "$c") "; done
  done
}
median_spread() {  # median_spread VALUES... : "MEDIAN SPREAD" (spread: largest - smallest, % of the median)
  printf '%s\n' "$@" | LC_ALL=C sort -g | awk '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.3f %.0f\n", m, (m > 0 ? 100 * (t[NR] - t[1]) / m : 0) }'
}
ratio_of() {  # ratio_of A B : median of the rounds' A/B, and its spread
  local a=(${T[$1]}) b=(${T[$2]}) r=() i
  for i in "${!a[@]}"; do r+=("$(echo "${a[$i]} / ${b[$i]}" | bc -l)"); done
  median_spread "${r[@]}"
}
ratio() { echo "scale=3; $1 / $2" | bc -l; }
# The Win32 builds run under Wine, whose work is shared with its server process, so they are
# timed by the wall clock, each the median of $runs runs.
wall_median_of() {  # wall_median_of COMMAND... : median wall time of $runs runs
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  median_spread "${times[@]}" | cut -d' ' -f1
}
timed() {  # timed LABEL COMMAND [RATIO-TEXT]
  local ms m sp
  ms=$(median_spread ${T[$2]}); m=${ms% *}; sp=${ms#* }
  printf '%-28s %9.3f %6s %8.1f %s\n' "$1" "$m" "±$sp%" "$(echo "$total / 1048576 / $m" | bc -l)" "${3:-}"
}
as_ratio() {  # as_ratio A B TEXT : "R (±S%) TEXT"
  local rs; rs=$(ratio_of "$1" "$2")
  printf '%.3f (±%s%%) %s' "${rs% *}" "${rs#* }" "${3:-}"
}

bench_corpus() {  # bench_corpus NAME
  local name=$1 dir=$work/$1
  local files=("$dir"/*) names=()
  for f in "${files[@]}"; do names+=("$(basename "$f")"); done
  total=$(cat "${files[@]}" | wc -c)
  local out=$work/out-$name
  rm -rf "$out"; mkdir -p "$out"
  gz() { (cd "$dir" && gzip "-$1" -c "${names[@]}" > "$out/peer.gz$1"); }
  gz9() { gz 9; }
  gz6() { gz 6; }
  jl() { rm -f "$out/peer.lzh"; (cd "$dir" && jlha ao5 "$out/peer.lzh" "${names[@]}" > /dev/null 2>&1); }
  us() { rm -f "$out/ours.lzh"; "$work/lzhtool" a "$out/ours.lzh" "$dir/*" > /dev/null; }
  usl() { rm -f "$out/list.lzh"; (cd "$dir" && "$work/lzhtool" a "$out/list.lzh" "${names[@]}" > /dev/null); }
  usf() { rm -f "$out/fast.lzh"; "$work/lzhtool" a -zf "$out/fast.lzh" "$dir/*" > /dev/null; }
  ust() { "$work/lzhtool" t "$out/ours.lzh" > /dev/null; }
  lht() { lhasa t "$out/ours.lzh" > /dev/null; }
  gz 9; gz 6; jl; us
  # -zf (speed over size) where the sources have it; the list of names for many files.
  local fast=1; usf 2> /dev/null || fast=0
  local list=0; [ ${#files[@]} -lt 100 ] || list=1
  local s_gz9 s_gz6 s_jl s_us
  s_gz9=$(wc -c < "$out/peer.gz9"); s_gz6=$(wc -c < "$out/peer.gz6")
  s_jl=$(wc -c < "$out/peer.lzh"); s_us=$(wc -c < "$out/ours.lzh")
  echo
  echo "== corpus $name: ${#files[@]} files, $total bytes"
  if [ ${#files[@]} -le 12 ]; then
    for f in "${files[@]}"; do printf '   %-16s %10d\n' "$(basename "$f")" "$(wc -c < "$f")"; done
  fi
  printf '%-24s %10s %12s\n' "" bytes "ours/bytes"
  printf '%-24s %10d %12s\n' "gzip -9 (per file)" "$s_gz9" "$(ratio "$s_us" "$s_gz9")" \
    "gzip -6 (per file)" "$s_gz6" "$(ratio "$s_us" "$s_gz6")" "jlha ao5" "$s_jl" "$(ratio "$s_us" "$s_jl")"
  printf '%-24s %10d\n' "ours a" "$s_us"
  [ $fast = 0 ] || printf '%-24s %10d %12s\n' "ours a -zf" "$(wc -c < "$out/fast.lzh")" \
    "$(ratio "$(wc -c < "$out/fast.lzh")" "$s_gz9") x gzip -9, $(ratio "$(wc -c < "$out/fast.lzh")" "$s_jl") x jlha"
  local cmds=(gz9 gz6 jl us)
  [ $list = 0 ] || cmds+=(usl)
  [ $fast = 0 ] || cmds+=(usf)
  cmds+=(lht ust)
  local all; all=$(taskset -pc $$ | sed 's/.*: //')
  for c in $cpus; do
    # Pinning this shell pins every command it starts.
    if [ "$c" = one ]; then taskset -pc "$cpu" $$ > /dev/null; else taskset -pc "$all" $$ > /dev/null; fi
    time_rounds "${cmds[@]}"
    echo "-- $name, $([ "$c" = one ] && echo "one CPU (taskset -c $cpu)" || echo "all $(nproc) CPUs"), CPU seconds, median of $runs rounds"
    printf '%-28s %9s %7s %8s %s\n' "" seconds spread MB/s "ours a / peer, median of the rounds' ratios"
    timed "gzip -9" gz9 "$(as_ratio us gz9)"
    timed "gzip -6" gz6 "$(as_ratio us gz6)"
    timed "jlha ao5" jl "$(as_ratio us jl)"
    timed "ours a (check included)" us
    [ $list = 0 ] || timed "ours a, list of names" usl "$(as_ratio usl gz6 "x gzip -6")"
    [ $fast = 0 ] || timed "ours a -zf" usf "$(as_ratio usf gz6 "x gzip -6")"
    timed "lhasa t (decode)" lht "$(as_ratio ust lht "ours t / lhasa t")"
    timed "ours t (decode)" ust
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
      t_w0=$(wall_median_of w0)
      t_sa=$(wall_median_of wa stock); t_ia=$(wall_median_of wa i486); t_st=$(wall_median_of wt stock); t_it=$(wall_median_of wt i486)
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
for c in $corpora; do bench_corpus "$c"; done
echo
echo "(goal: size <= 0.98 x jlha and near gzip -9, time <= gzip -6, t <= 0.5 x lhasa; $(nproc) cores here)"
