#!/usr/bin/env bash
# Checks what the Win32 build ships: nemuris.exe a PE32 i386 GUI program, Unlha32.dll exporting
# Unlha and UnlhaGetVersion by their plain names, neither needing a DLL that a bare Windows
# lacks (no libstdc++, libgcc or winpthread), both marked for Windows 4.0, every import of each
# on the allow list tools/win32-imports.txt (what Windows 95/98 have), and no static TLS data in
# Unlha32.dll (a DLL loaded at run time gets no static TLS before Vista).
#   tools/check-binaries.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
allow=$here/win32-imports.txt
export LC_ALL=C
fail=0
check() { if ! grep -q -- "$2" <<<"$3"; then echo "check-binaries: $1: missing '$2'" >&2; fail=1; fi; }
exe=$(i686-w64-mingw32-objdump -p "$bin/nemuris.exe")
check nemuris.exe "file format pei-i386" "$exe"
check nemuris.exe "Subsystem		00000002	(Windows GUI)" "$exe"
dll=$(i686-w64-mingw32-objdump -p "$bin/Unlha32.dll")
check Unlha32.dll "file format pei-i386" "$dll"
for name in Unlha UnlhaGetVersion; do
  if ! grep -Eq "^[[:space:]]+\[ *[0-9]+\] $name\$" <<<"$dll"; then
    echo "check-binaries: Unlha32.dll does not export $name undecorated" >&2
    fail=1
  fi
done

# The import table as "dll function" lines.
imports() {
  awk '/^\tDLL Name: /{dll=tolower($3); next}
       dll!="" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]/{print dll, $3; next}
       /^$/{dll=""}' | sort -u
}
for f in nemuris.exe Unlha32.dll; do
  dump=$(i686-w64-mingw32-objdump -p "$bin/$f")
  if grep -Ei 'DLL Name: (libstdc|libgcc|libwinpthread)' <<<"$dump"; then
    echo "check-binaries: $f needs a runtime DLL" >&2
    fail=1
  fi
  for field in MajorOSystemVersion MajorSubsystemVersion; do
    if ! grep -Eq "^$field[[:space:]]+4\$" <<<"$dump"; then
      echo "check-binaries: $f: $field is not 4" >&2
      fail=1
    fi
  done
  found=$(imports <<<"$dump")
  if [ -z "$found" ]; then
    echo "check-binaries: $f: no import table read" >&2
    fail=1
  fi
  allowed=$(sed -e 's/#.*//' "$allow" | awk -v b="$f" '$1 == b {print tolower($2), $3}' | sort -u)
  extra=$(comm -23 <(echo "$found") <(echo "$allowed"))
  if [ -n "$extra" ]; then
    echo "check-binaries: $f imports what tools/win32-imports.txt does not allow:" >&2
    sed 's/^/  /' <<<"$extra" >&2
    fail=1
  fi
done

# Unlha32.dll: the TLS template may hold only the runtime's own two zero markers (4 bytes with
# their alignment), which no code reads.
if ! python3 - "$bin/Unlha32.dll" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
opt = pe + 24
image_base = struct.unpack_from("<I", data, opt + 28)[0]
tls_rva, tls_size = struct.unpack_from("<II", data, opt + 96 + 9 * 8)
table = [struct.unpack_from("<8sIIII", data, opt + optional_size + i * 40) for i in range(sections)]
def offset(rva):
    for _, vsize, va, rsize, raw in table:
        if va <= rva < va + max(vsize, rsize):
            return raw + rva - va
    raise SystemExit("TLS directory outside every section")
if tls_rva == 0:
    sys.exit(0)
start, end, _, _, zero_fill, _ = struct.unpack_from("<IIIIII", data, offset(tls_rva))
template = data[offset(start - image_base):offset(start - image_base) + (end - start)] if end > start else b""
if zero_fill != 0 or len(template) > 4 or any(template):
    print(f"check-binaries: Unlha32.dll has static TLS data ({end - start} bytes, {zero_fill} zero-filled)",
          file=sys.stderr)
    sys.exit(1)
PY
then
  fail=1
fi
exit $fail
