#!/usr/bin/env bash
# The distribution archive from tools/package.sh, checked by LZH readers nobody here wrote:
# lhasa and 7z list its four files and extract each byte for byte; ReadMe.txt is Shift-JIS
# with CR LF and names the version the About box shows. A ReadMe with a character that
# Shift-JIS cannot hold stops the packaging and leaves no archive.
#   package_test.sh BIN_FOLDER NATIVE_LZHTOOL
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
lzhtool=$2
if [ ! -x "$lzhtool" ]; then
  echo "package_test: no native lzhtool at $lzhtool (build the native preset first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

out=$work/dist/nemuris.lzh
"$root/tools/package.sh" --bin "$bin" --lzhtool "$lzhtool" --out "$out" >/dev/null
[ -f "$out" ] || fail "no archive written"
stage=$work/dist/Nemuris
want="Nemuris.hlp ReadMe.txt Unlha32.dll nemuris.exe"

listed=$(LC_ALL=C lhasa l "$out" | awk '$1 == "[generic]" { print $NF }' | sort | xargs)
[ "$listed" = "$want" ] || fail "lhasa lists '$listed'"
listed=$(LC_ALL=C 7z l -slt "$out" | sed -n 's/^Path = //p' | grep -v '^/' | grep -vx "$out" | sort | xargs)
[ "$listed" = "$want" ] || fail "7z lists '$listed'"

mkdir "$work/lhasa" "$work/7z"
(cd "$work/lhasa" && lhasa x "$out" >/dev/null)
7z x -o"$work/7z" "$out" >/dev/null
for tool in lhasa 7z; do
  for f in $want; do
    cmp "$stage/$f" "$work/$tool/$f" || fail "$tool extracted $f differently"
  done
done
for f in nemuris.exe Unlha32.dll Nemuris.hlp; do
  cmp "$bin/$f" "$work/lhasa/$f" || fail "$f in the archive is not the built one"
done

readme=$work/lhasa/ReadMe.txt
lines=$(wc -l < "$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "ReadMe.txt: $crlf of $lines lines end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "ReadMe.txt: the last line has no CR LF"
version=$(sed -n 's/.*"LblVersion".*"その \([0-9.]*\)".*/\1/p' "$root/app/frm_about.cpp")
[ -n "$version" ] || fail "no version in the About box"
iconv -f CP932 -t UTF-8 "$readme" | tr -d '\r' > "$work/readme.utf8" || fail "ReadMe.txt is not Shift-JIS"
sed "s/@VERSION@/$version/g" "$root/dist/ReadMe.txt" | cmp - "$work/readme.utf8" || fail "ReadMe.txt differs from dist/ReadMe.txt with version $version"
grep -q "$version" "$work/readme.utf8" || fail "ReadMe.txt does not name version $version"

printf 'ねむりす @VERSION@\ncafé\n' > "$work/bad.txt"
if "$root/tools/package.sh" --bin "$bin" --lzhtool "$lzhtool" --out "$out" --readme "$work/bad.txt" 2>"$work/err"; then
  fail "a ReadMe without a Shift-JIS form was packed"
fi
grep -q "Shift-JIS" "$work/err" || fail "no reason given: $(cat "$work/err")"
[ ! -e "$out" ] || fail "an archive was left behind after the failure"
echo "package_test: passed"
