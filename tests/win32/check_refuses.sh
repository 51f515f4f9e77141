#!/usr/bin/env bash
# Passes only when tools/check-binaries.sh refuses the binaries: it must exit non-zero and say
# why (PATTERN, an extended regular expression, in its output). Either on a bin folder as it is,
# or, with --patch, on a copy of a bin folder that the check accepts, with one fault put in:
#   subsystem5  nemuris.exe marked for Windows 5.0 (subsystem version), which 9x does not load
#   tls         Unlha32.dll given a TLS directory, which Windows 95 does not load
#   check_refuses.sh PATTERN BIN_FOLDER [--patch KIND]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pattern=$1 bin=$2 patch=""
if [ "${3:-}" = --patch ]; then patch=$4; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
symbols=$bin/../symbols
if [ -n "$patch" ]; then
  mkdir "$scratch/bin" "$scratch/symbols"
  cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$scratch/bin/"
  cp "$symbols/nemuris.exe" "$symbols/Unlha32.dll" "$scratch/symbols/"
  if ! "$root/tools/check-binaries.sh" "$scratch/bin" >"$scratch/before" 2>&1; then
    echo "check_refuses: the check already refuses the unchanged copy of $bin:" >&2
    cat "$scratch/before" >&2
    exit 1
  fi
  python3 - "$patch" "$scratch/bin" <<'PY'
import struct, sys
kind, folder = sys.argv[1], sys.argv[2]
name = {"subsystem5": "nemuris.exe", "tls": "Unlha32.dll"}[kind]
path = f"{folder}/{name}"
data = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
opt = pe + 24
if kind == "subsystem5":
    struct.pack_into("<H", data, opt + 48, 5)      # MajorSubsystemVersion
else:
    first_section = opt + struct.unpack_from("<H", data, pe + 20)[0]
    rva = struct.unpack_from("<I", data, first_section + 12)[0]
    struct.pack_into("<II", data, opt + 96 + 9 * 8, rva, 24)  # a TLS directory entry
open(path, "wb").write(bytes(data))
PY
  bin=$scratch/bin
fi

rc=0
"$root/tools/check-binaries.sh" "$bin" >"$scratch/out" 2>&1 || rc=$?
cat "$scratch/out"
if [ "$rc" -eq 0 ]; then
  echo "check_refuses: the check accepted $bin (exit 0)" >&2
  exit 1
fi
if ! grep -Eq -- "$pattern" "$scratch/out"; then
  echo "check_refuses: the check refused $bin (exit $rc) without saying '$pattern'" >&2
  exit 1
fi
echo "check_refuses: refused as expected (exit $rc, '$pattern')"
