#!/usr/bin/env bash
# Builds the archiver's fuzz targets (tests/archiver/fuzz) with clang's libFuzzer, ASan and
# UBSan, and runs each for a bounded time. Not part of the CTest run.
#   tools/fuzz-archiver.sh [SECONDS]      (default 60 per target)
# Build and corpora go to build/fuzz-archiver; crashes are left there as crash-* files.
# FUZZ_JOBS=N runs N fuzzing processes per target (default 1); FUZZ_TARGETS="decoder" picks
# targets (decoder, command_line); FUZZ_MAX_LEN bounds the input size (default 16384).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
out=$root/build/fuzz-archiver
mkdir -p "$out"
command -v clang++ >/dev/null || { echo "fuzz-archiver: clang++ not found" >&2; exit 2; }

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")
core=("$root/archiver/lh5_encoder.cpp" "$root/archiver/lzh_archive.cpp")
clang -O1 -g -fsanitize=fuzzer-no-link,address,undefined -I"$root" -c "$root/archiver/lzh_decode.c" -o "$out/lzh_decode.o"
# unlha.cpp needs the extractor image; any bytes do for fuzzing the command line.
cat > "$out/sfx_stub.cpp" <<'CPP'
#include "archiver/sfx_stub.h"
namespace nemuris::lzh {
const unsigned char kSfxStub[] = {'M', 'Z', 0x20, 0, 1, 0};
const std::size_t kSfxStubSize = sizeof kSfxStub;
}
CPP
echo "fuzz-archiver: building"
clang++ "${flags[@]}" "$root/tests/archiver/fuzz/fuzz_decoder.cpp" "${core[@]}" "$out/lzh_decode.o" \
  -o "$out/fuzz_decoder" -lpthread
clang++ "${flags[@]}" "$root/tests/archiver/fuzz/fuzz_command_line.cpp" "${core[@]}" \
  "$root/archiver/unlha.cpp" "$out/sfx_stub.cpp" "$out/lzh_decode.o" -o "$out/fuzz_command_line" -lpthread

# Seeds: a few real archives for the decoder, the documented command lines for the parser.
mkdir -p "$out/corpus_decoder" "$out/corpus_command_line"
if [ -x "$root/build/native/bin/lzhtool" ] && [ -z "$(ls -A "$out/corpus_decoder")" ]; then
  seed=$(mktemp -d)
  head -c 3000 "$root/archiver/lzh_decode.c" > "$seed/a.txt"
  printf 'x' > "$seed/b.dat"
  "$root/build/native/bin/lzhtool" a "$out/corpus_decoder/seed1.lzh" "$seed/*" >/dev/null || true
  rm -rf "$seed"
fi
printf 'a d/x.lzh d/*.ast' > "$out/corpus_command_line/a"
printf 's -gu1 d/a.lzh d/ -grx.exe' > "$out/corpus_command_line/s"
printf 'a "d/my x.lzh" "d/"*.ast' > "$out/corpus_command_line/q"
printf 't d/a.lzh' > "$out/corpus_command_line/t"

status=0
for t in ${FUZZ_TARGETS:-decoder command_line}; do
  echo "fuzz-archiver: fuzz_$t for ${seconds}s"
  (cd "$out" && "./fuzz_$t" -max_total_time="$seconds" -max_len=${FUZZ_MAX_LEN:-16384} -jobs="$jobs" -workers="$jobs" \
     -print_final_stats=1 "corpus_$t" > "fuzz_$t.log" 2>&1) || status=$?
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY' "$out/fuzz_$t.log" || true
  [ "$jobs" -gt 1 ] && cat "$out"/fuzz-*.log 2>/dev/null | grep -E 'stat::number_of_executed_units' || true
done
exit $status
