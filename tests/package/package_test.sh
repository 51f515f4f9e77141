#!/usr/bin/env bash
# The distribution archive from tools/package.sh, checked by LZH readers nobody here wrote:
# its name is 8.3 and carries the version the About box shows (nmrs244.lzh for 2.44); lhasa,
# 7z, bsdtar and jlha list its four files, all with 8.3 names, and extract each byte for byte;
# ReadMe.txt is Shift-JIS with CR LF and names the version and the archive. A ReadMe with a
# character that Shift-JIS cannot hold stops the packaging and leaves no archive.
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

version=$(sed -n 's/.*"LblVersion".*"その \([0-9.]*\)".*/\1/p' "$root/app/frm_about.cpp")
[ -n "$version" ] || fail "no version in the About box"
# A DOS name: one to eight characters, a dot and up to three more.
is_8_3() { [[ $1 =~ ^[A-Za-z0-9_~-]{1,8}(\.[A-Za-z0-9_~-]{1,3})?$ ]]; }

out=$("$root/tools/package.sh" --bin "$bin" --lzhtool "$lzhtool" --outdir "$work/dist")
[ -f "$out" ] || fail "no archive written (the script printed '$out')"
name=$(basename "$out")
[ "$name" = "nmrs${version//./}.lzh" ] || fail "the archive is named $name, not after version $version"
is_8_3 "$name" || fail "$name is not an 8.3 name"
stage=$work/dist/Nemuris
want="Nemuris.hlp ReadMe.txt Unlha32.dll nemuris.exe"

for tool in lhasa 7z bsdtar jlha; do
  case $tool in
    lhasa) listed=$(LC_ALL=C lhasa l "$out" | awk '$1 == "[generic]" { print $NF }') ;;
    jlha) listed=$(LC_ALL=C jlha l "$out" | awk '$1 == "[generic]" { print $NF }') ;;
    7z) listed=$(LC_ALL=C 7z l -slt "$out" | sed -n 's/^Path = //p' | grep -v '^/' | grep -vx "$out") ;;
    bsdtar) listed=$(LC_ALL=C bsdtar -tf "$out") ;;
  esac
  listed=$(echo "$listed" | sort | xargs)
  [ "$listed" = "$want" ] || fail "$tool lists '$listed'"
  for f in $listed; do
    is_8_3 "$f" || fail "$tool lists $f, which is not an 8.3 name"
  done
  mkdir "$work/$tool"
  case $tool in
    lhasa) (cd "$work/$tool" && lhasa x "$out" >/dev/null) ;;
    jlha) (cd "$work/$tool" && jlha x "$out" >/dev/null) ;;
    7z) 7z x -o"$work/$tool" "$out" >/dev/null ;;
    bsdtar) bsdtar -xf "$out" -C "$work/$tool" ;;
  esac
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
iconv -f CP932 -t UTF-8 "$readme" | tr -d '\r' > "$work/readme.utf8" || fail "ReadMe.txt is not Shift-JIS"
sed -e "s/@VERSION@/$version/g" -e "s/@ARCHIVE@/$name/g" "$root/dist/ReadMe.txt" | cmp - "$work/readme.utf8" ||
  fail "ReadMe.txt differs from dist/ReadMe.txt with version $version and archive $name"
grep -q "$version" "$work/readme.utf8" || fail "ReadMe.txt does not name version $version"
grep -q "$name" "$work/readme.utf8" || fail "ReadMe.txt does not name the archive $name"

printf 'ねむりす @VERSION@\ncafé\n' > "$work/bad.txt"
if "$root/tools/package.sh" --bin "$bin" --lzhtool "$lzhtool" --out "$out" --readme "$work/bad.txt" 2>"$work/err"; then
  fail "a ReadMe without a Shift-JIS form was packed"
fi
grep -q "Shift-JIS" "$work/err" || fail "no reason given: $(cat "$work/err")"
[ ! -e "$out" ] || fail "an archive was left behind after the failure"
echo "package_test: passed"
