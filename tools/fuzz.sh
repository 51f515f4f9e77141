#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, ASan and UBSan, replays the kept crashers,
# then fuzzes each target for a bounded time. Not part of the CTest run.
#   tools/fuzz.sh [SECONDS]      (default 60 per target)
# Targets and where they live:
#   decoder          tests/archiver/fuzz/fuzz_decoder.cpp        the LZH decoder shared with the DOS stub
#   roundtrip        tests/archiver/fuzz/fuzz_roundtrip.cpp      encoder, writer, reader, decoder: same bytes back
#   command_line     tests/archiver/fuzz/fuzz_command_line.cpp   the archiver's command-line parser
#   list_file        tests/list/fuzz/fuzz_list_file.cpp          the list-file reader
#   filter_path_key  tests/gui/fuzz/fuzz_filter_path_key.cpp     the path key filter of the text boxes
# Seeds kept in the repository: tests/archiver/fuzz/seeds/decoder/ (archives) and
# tests/archiver/fuzz/corpus/roundtrip/ (also replayed by archiver_tests).
# Crashers kept as regression cases are files in tests/<area>/fuzz/regressions/<target>/; each
# is run once before fuzzing, and a failure there stops the script.
# Objects and programs go to build/fuzz (or FUZZ_OUT); each target has its own folder there
# with its corpus, its log (fuzz.log, and fuzz-N.log per job) and any crash-* files.
# FUZZ_TARGETS="decoder list_file" picks targets; FUZZ_PARALLEL=1 runs them at the same time;
# FUZZ_RUNS=N also stops each after N executions; FUZZ_JOBS=N runs N processes per target
# (default 1); FUZZ_MAX_LEN bounds the input size (default 16384).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-decoder roundtrip command_line list_file filter_path_key}
out=${FUZZ_OUT:-$root/build/fuzz}
mkdir -p "$out/obj"
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found" >&2; exit 2; }

sanitize=(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
cxxflags=(-std=c++17 -O1 -g "${sanitize[@]}" -I"$root")
area_of() {
  case $1 in
    decoder|roundtrip|command_line) echo archiver ;;
    list_file) echo list ;;
    filter_path_key) echo gui ;;
    *) echo "fuzz: unknown target $1" >&2; exit 2 ;;
  esac
}

# Objects, rebuilt when the source is newer. The in-memory platform reports through gtest, so
# gtest is built along with it.
object() {
  local src=$1 obj=$out/obj/$(echo "${1#$root/}" | tr '/' '_').o
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    case $src in
      *.c) clang -O1 -g "${sanitize[@]}" -I"$root" -c "$src" -o "$obj" ;;
      *) clang++ "${cxxflags[@]}" -I/usr/src/googletest/googletest -c "$src" -o "$obj" ;;
    esac
  fi
  echo "$obj"
}

sources_of() {
  local support=("$root"/core/*.cpp "$root"/tests/support/*.cpp /usr/src/googletest/googletest/src/gtest-all.cc)
  case $1 in
    decoder|roundtrip) echo "$root/archiver/lh5_encoder.cpp $root/archiver/lzh_archive.cpp $root/archiver/lzh_decode.c" ;;
    command_line) echo "$root/archiver/lh5_encoder.cpp $root/archiver/lzh_archive.cpp $root/archiver/lzh_decode.c" \
                       "$root/archiver/archive_files.cpp $root/archiver/unlha.cpp $root/tests/archiver/sfx_stub_standin.cpp" ;;
    list_file) echo "$root/list/list_files.cpp $root/list/list_dialog.cpp ${support[*]}" ;;
    filter_path_key) echo "$root/gui/filter_path_key.cpp $root/app/frm_main_form.cpp ${support[*]}" ;;
  esac
}

echo "fuzz: building"
for t in $targets; do
  objs=()
  mkdir -p "$out/$t"
  for s in $(sources_of "$t"); do objs+=("$(object "$s")"); done
  clang++ "${cxxflags[@]}" -fsanitize=fuzzer "$root/tests/$(area_of "$t")/fuzz/fuzz_$t.cpp" "${objs[@]}" \
    -o "$out/fuzz_$t" -lpthread
done

# Seeds: a few real archives for the decoder, the documented command lines for the parser,
# list files and typed paths for the others.
for t in $targets; do mkdir -p "$out/$t/corpus"; done
seed_decoder() {
  cp "$root"/tests/archiver/fuzz/seeds/decoder/* "$out/decoder/corpus/"
}
seed_roundtrip() {
  cp "$root"/tests/archiver/fuzz/corpus/roundtrip/* "$out/roundtrip/corpus/"
}
seed_command_line() {
  printf 'a d/x.lzh d/*.ast' > "$out/command_line/corpus/a"
  printf 's -gu1 d/a.lzh d/ -grx.exe' > "$out/command_line/corpus/s"
  printf 'a "d/my x.lzh" "d/"*.ast' > "$out/command_line/corpus/q"
  printf 't d/a.lzh' > "$out/command_line/corpus/t"
}
seed_list_file() {
  printf 'C:\\Autoexec.bat\r\nC:\\Config.sys\r\nC:\\WINDOWS\\Win.ini\r\n' > "$out/list_file/corpus/plain"
  # A name whose second byte is a backslash (ソ), a lone CR, a LF inside a line, no last line end.
  printf 'C:\\\x83\x5c\x95\x5c.txt\rC:\\a\nb\r\n\r\nC:\\last' > "$out/list_file/corpus/odd"
  printf 'C:\\\x81\r\nC:\\a\0b\r\n' > "$out/list_file/corpus/bad"
}
seed_filter_path_key() {
  # Text "C:" with the caret at its end, then "\WORK\", a move of the caret to 1, then ":".
  printf '\x02\x09\x02\x02\x00\x00\x0c\x0a\xff\x01\x00\x02' > "$out/filter_path_key/corpus/typed"
  printf '\x04\x0a\x00\x0a\x00\x01\x02\x02\x00\x01' > "$out/filter_path_key/corpus/colon"
}
for t in $targets; do "seed_$t"; done

replay() {
  local t=$1 dir
  dir=$root/tests/$(area_of "$t")/fuzz/regressions/$t
  [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ] || return 0
  echo "fuzz: replaying $(ls "$dir" | wc -l) kept cases of $t"
  "$out/fuzz_$t" -runs=1 "$dir"/* > "$out/$t/replay.log" 2>&1 || {
    cat "$out/$t/replay.log" >&2
    echo "fuzz: a kept case of $t fails again" >&2
    return 1
  }
}
for t in $targets; do replay "$t"; done

run() {
  local t=$1 extra=()
  [ -n "${FUZZ_RUNS:-}" ] && extra+=(-runs="$FUZZ_RUNS")
  [ "$jobs" -gt 1 ] && extra+=(-jobs="$jobs" -workers="$jobs")
  (cd "$out/$t" && "../fuzz_$t" -max_total_time="$seconds" "${extra[@]}" -max_len="${FUZZ_MAX_LEN:-16384}" \
     -print_final_stats=1 corpus > fuzz.log 2>&1)
}
report() {
  local t=$1
  echo "fuzz: fuzz_$t"
  grep -hE 'stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs|ERROR|SUMMARY' "$out/$t"/fuzz*.log || true
}

status=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  pids=()
  for t in $targets; do
    echo "fuzz: fuzz_$t for ${seconds}s"
    run "$t" & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
  for t in $targets; do report "$t"; done
else
  for t in $targets; do
    echo "fuzz: fuzz_$t for ${seconds}s"
    run "$t" || status=$?
    report "$t"
  done
fi
exit $status
