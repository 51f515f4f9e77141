#!/usr/bin/env bash
# Checks what the Win32 build ships: nemuris.exe a PE32 i386 GUI program, Unlha32.dll exporting
# Unlha and UnlhaGetVersion by their plain names, and neither needing a DLL that a bare Windows
# lacks (no libstdc++, libgcc or winpthread).
#   tools/check-binaries.sh BIN_FOLDER
set -euo pipefail
bin=$1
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
for f in "$bin/nemuris.exe" "$bin/Unlha32.dll"; do
  if i686-w64-mingw32-objdump -p "$f" | grep -Ei 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
    echo "check-binaries: $f needs a runtime DLL" >&2
    fail=1
  fi
done
exit $fail
