#!/usr/bin/env bash
# Builds the archive a user downloads: nemuris.exe, Unlha32.dll, Nemuris.hlp and ReadMe.txt
# (Shift-JIS, CR LF, with the program's version), packed as LZH by our own archiver.
#   tools/package.sh [--bin DIR] [--lzhtool PATH] [--out FILE.lzh | --outdir DIR] [--readme FILE]
# Without --bin and --lzhtool it builds what it needs (the Win32 program, library and help file;
# the native lzhtool). The archive's own name is nmrs<version digits>.lzh (nmrs244.lzh): DOS,
# the BBSes and the FTP mirrors take 8.3 names only, and every name inside is 8.3 too. It is
# written to build/package/, or to the folder --outdir names; --out gives any other path. The
# files it packed stay in the output's folder, under Nemuris/. It prints the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="" lzhtool="" out="" outdir=$root/build/package readme=$root/dist/ReadMe.txt
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --lzhtool) lzhtool=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --outdir) outdir=$2; shift 2 ;;
    --readme) readme=$2; shift 2 ;;
    *) echo "usage: tools/package.sh [--bin DIR] [--lzhtool PATH] [--out FILE.lzh | --outdir DIR] [--readme FILE]" >&2
       exit 2 ;;
  esac
done

# The version the program stores and shows: kVersionText "244" is version 2.44.
digits=$(sed -n 's/.*kVersionText = "\([0-9][0-9]*\)".*/\1/p' "$root/app/startup.h")
if [ -z "$digits" ] || [ ${#digits} -lt 3 ]; then
  echo "package: no version found in app/startup.h" >&2
  exit 1
fi
version="${digits%??}.${digits: -2}"
archive=nmrs$digits.lzh
files="nemuris.exe Unlha32.dll Nemuris.hlp ReadMe.txt"
# 8.3: a base of one to eight characters and an extension of up to three, of letters, digits,
# "_", "~" and "-", which every DOS, BBS and FTP mirror takes as they are.
short_name='^[A-Za-z0-9_~-]{1,8}(\.[A-Za-z0-9_~-]{1,3})?$'
for name in $archive $files; do
  if ! [[ $name =~ $short_name ]]; then
    echo "package: $name is not an 8.3 name" >&2
    exit 1
  fi
done

if [ -z "$bin" ] || [ -z "$lzhtool" ]; then
  cd "$root"
  tools/install-deps.sh
fi
if [ -z "$bin" ]; then
  tools/toolchain.sh >/dev/null
  cmake --preset win32 >/dev/null
  cmake --build "$root/build/win32" -j"$(nproc)" --target nemuris Unlha32 nemuris_help >/dev/null
  bin=$root/build/win32/bin
fi
if [ -z "$lzhtool" ]; then
  cmake --preset native >/dev/null
  cmake --build "$root/build/native" -j"$(nproc)" --target lzhtool >/dev/null
  lzhtool=$root/build/native/bin/lzhtool
fi
bin=$(realpath "$bin")
lzhtool=$(realpath "$lzhtool")
[ -n "$out" ] || out=$outdir/$archive
out=$(realpath -m "$out")
rm -f "$out"  # a failed run leaves no archive that looks like this one

stage=$(dirname "$out")/Nemuris
rm -rf "$stage"
mkdir -p "$stage"
for f in nemuris.exe Unlha32.dll Nemuris.hlp; do
  if [ ! -f "$bin/$f" ]; then
    echo "package: $bin/$f is missing" >&2
    exit 1
  fi
  cp "$bin/$f" "$stage/$f"
done

if ! grep -q '@VERSION@' "$readme"; then
  echo "package: $readme does not name the version (@VERSION@)" >&2
  exit 1
fi
if grep -q $'\r' "$readme"; then
  echo "package: $readme must have LF line ends (it gets CR LF here)" >&2
  exit 1
fi
# iconv stops at a character Shift-JIS cannot hold, and names its place.
if ! sed -e "s/@VERSION@/$version/g" -e "s/@ARCHIVE@/$archive/g" "$readme" | iconv -f UTF-8 -t CP932 > "$stage/ReadMe.sjis"; then
  echo "package: $readme holds a character without a Shift-JIS code" >&2
  exit 1
fi
LC_ALL=C awk '{ printf "%s\r\n", $0 }' "$stage/ReadMe.sjis" > "$stage/ReadMe.txt"
rm "$stage/ReadMe.sjis"

(cd "$stage" && "$lzhtool" a "$out" $files >/dev/null)
"$lzhtool" t "$out" >/dev/null
echo "$out"
