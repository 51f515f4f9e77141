#!/usr/bin/env bash
# Passes only when tools/check-binaries.sh refuses the binaries: it must exit non-zero and say
# why (PATTERN, an extended regular expression, in its output). Either on a bin folder as it is,
# or, with --patch, on a copy of a bin folder that the check accepts, with one fault put in:
#   subsystem5  nemuris.exe marked for Windows 5.0 (subsystem version), which 9x does not load
#   tls         Unlha32.dll given a TLS directory, which Windows 95 does not load
#   tlsoutside  nemuris.exe's TLS directory entry pointed outside the image, as the linker leaves
#               it when it has dropped the runtime's directory
#   cmov        one instruction of nemuris.exe's start-up code made a cmove (in both copies)
#   import      the first function nemuris.exe imports renamed to one off the allow list
#   unstripped  nemuris.exe shipped with its symbol table
#   stale       the cmove in the shipped nemuris.exe only: its copy with symbols no longer matches
#   cpuid       one two-byte instruction of the start-up code made a cpuid, with no ID-bit test
#   cpuidpushf  one three-byte instruction of the start-up code made a pushf and a cpuid: a pushf
#               alone is no ID-bit test
#   cmpxchg8b   one three-byte instruction of the start-up code made a cmpxchg8b (Pentium)
#   lock        one four-byte instruction of the start-up code made a lock cmpxchg8b: a prefix
#               does not hide the instruction after it
#   tlsaddress  the index address in nemuris.exe's TLS directory pointed below the image, the
#               directory itself left where it is
#   unnamed     the symbols at the start of nemuris.exe's code taken from its copy with symbols,
#               and a cmove put into that code, which then has no symbol of its own
#   comctl32ex  nemuris.exe made to import InitCommonControlsEx from comctl32.dll, which a
#               Windows 95 without the common controls update (comctl32 4.00) lacks: the first
#               comctl32 import whose name entry has room for it is renamed in place
# With --allow, the check runs with LINE added to its allow list (one line of
# tools/win32-imports.txt), on the copy as it is and on the faulty one alike.
#   check_refuses.sh PATTERN BIN_FOLDER [--patch KIND [--allow LINE]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pattern=$1 bin=$2 patch="" allow_line=""
if [ "${3:-}" = --patch ]; then patch=$4; fi
if [ "${5:-}" = --allow ]; then allow_line=$6; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The check runs from a copy of its folder, so that its allow list can take the added line.
mkdir "$scratch/tools"
cp "$root/tools/check-binaries.sh" "$root/tools/win32-imports.txt" "$root/tools/i486-exceptions.txt" \
  "$scratch/tools/"
if [ -n "$allow_line" ]; then printf '%s\n' "$allow_line" >>"$scratch/tools/win32-imports.txt"; fi
check=$scratch/tools/check-binaries.sh
symbols=$bin/../symbols
if [ -n "$patch" ]; then
  mkdir "$scratch/bin" "$scratch/symbols"
  cp "$bin/nemuris.exe" "$bin/Unlha32.dll" "$scratch/bin/"
  cp "$symbols/nemuris.exe" "$symbols/Unlha32.dll" "$scratch/symbols/"
  if ! "$check" "$scratch/bin" >"$scratch/before" 2>&1; then
    echo "check_refuses: the check already refuses the unchanged copy of $bin:" >&2
    cat "$scratch/before" >&2
    exit 1
  fi
  python3 - "$patch" "$scratch" <<'PY'
import os, re, struct, subprocess, sys
kind, scratch = sys.argv[1], sys.argv[2]
name = "Unlha32.dll" if kind == "tls" else "nemuris.exe"

def load(path):
    data = bytearray(open(path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    opt = pe + 24
    count, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    sections = [struct.unpack_from("<8sIIII", data, opt + opt_size + i * 40) for i in range(count)]
    def offset(rva):
        for _, vsize, va, rsize, raw in sections:
            if va <= rva < va + max(vsize, rsize):
                return raw + rva - va
        sys.exit(f"RVA {rva:#x} outside every section of {path}")
    return data, opt, sections, offset

shipped = f"{scratch}/bin/{name}"
twin = f"{scratch}/symbols/{name}"
if kind == "unstripped":
    subprocess.run(["i686-w64-mingw32-strip", "--strip-debug", "-o", shipped, twin], check=True)
    sys.exit(0)
data, opt, sections, offset = load(shipped)
if kind == "subsystem5":
    struct.pack_into("<H", data, opt + 48, 5)  # MajorSubsystemVersion
elif kind == "tls":
    struct.pack_into("<II", data, opt + 96 + 9 * 8, sections[0][2], 24)  # a TLS directory entry
elif kind == "tlsoutside":
    image_base = struct.unpack_from("<I", data, opt + 28)[0]
    struct.pack_into("<I", data, opt + 96 + 9 * 8, (0 - image_base) & 0xFFFFFFFF)  # the RVA of address 0
elif kind == "tlsaddress":
    tls_rva, tls_size = struct.unpack_from("<II", data, opt + 96 + 9 * 8)
    if tls_size == 0:
        sys.exit(f"{shipped} has no TLS directory")
    struct.pack_into("<I", data, offset(tls_rva) + 8, 0x10)  # AddressOfIndex, below the image base
elif kind == "import":
    imports = struct.unpack_from("<I", data, opt + 96 + 1 * 8)[0]
    names = struct.unpack_from("<I", data, offset(imports))[0]  # the first DLL's name table
    hint_name = offset(struct.unpack_from("<I", data, offset(names))[0])
    end = data.index(b"\0", hint_name + 2)
    data[end - 1] = ord("Q") if data[end - 1] != ord("Q") else ord("J")
elif kind == "comctl32ex":
    # The new name ends where the old one did: it starts len(new) - len(old) bytes before the old
    # name, over the old hint, and the entry's new hint is the two bytes in front of it. Both the
    # name table and the address table then point at the new entry, as the linker leaves them.
    new = b"InitCommonControlsEx"
    descriptor = offset(struct.unpack_from("<I", data, opt + 96 + 1 * 8)[0])
    while True:
        names, _, _, dll, thunks = struct.unpack_from("<5I", data, descriptor)
        if dll == 0:
            sys.exit(f"{shipped} imports nothing from comctl32.dll")
        if bytes(data[offset(dll):data.index(b"\0", offset(dll))]).lower() == b"comctl32.dll":
            break
        descriptor += 20
    for i in range(1 << 16):
        entry = struct.unpack_from("<I", data, offset(names) + 4 * i)[0]
        if entry == 0:
            sys.exit(f"no comctl32.dll import of {shipped} has room for {new.decode()}")
        if entry & 0x80000000:
            continue  # imported by ordinal: no name entry
        old = bytes(data[offset(entry) + 2:data.index(b"\0", offset(entry) + 2)])
        start = entry + 2 + len(old) - len(new)
        if start >= entry:
            break
    data[offset(start):offset(start) + len(new) + 1] = new + b"\0"
    for table in (names, thunks):
        struct.pack_into("<I", data, offset(table) + 4 * i, start - 2)
else:
    # An instruction of the start-up code becomes cmove %eax,%eax (three bytes), cpuid (two),
    # pushf and cpuid (three), cmpxchg8b (%eax) (three) or lock cmpxchg8b (%eax) (four): in the
    # shipped binary and in the copy with symbols, so that both still hold the same code, or in
    # the shipped one only (stale).
    fault = {"cpuid": b"\x0f\xa2", "cpuidpushf": b"\x9c\x0f\xa2", "cmpxchg8b": b"\x0f\xc7\x08",
             "lock": b"\xf0\x0f\xc7\x08"}.get(kind, b"\x0f\x44\xc0")
    env = dict(os.environ, LC_ALL="C")
    function = "___tmainCRTStartup"
    if kind == "unnamed":
        # The code at the start of .text loses every symbol there, in the copy with symbols only:
        # the disassembly then names it after no function of its own.
        heads = subprocess.run(["i686-w64-mingw32-objdump", "-h", twin], capture_output=True, text=True,
                               check=True, env=env).stdout
        start = int(re.search(r"^\s*\d+ \.text\s+[0-9a-f]+\s+([0-9a-f]+)", heads, re.M).group(1), 16)
        table = subprocess.run(["i686-w64-mingw32-nm", twin], capture_output=True, text=True, check=True,
                               env=env).stdout
        there = [line.split()[2] for line in table.splitlines()
                 if len(line.split()) == 3 and int(line.split()[0], 16) == start]
        if not there:
            sys.exit("no symbol at the start of .text")
        subprocess.run(["i686-w64-mingw32-objcopy"] + [f"--strip-symbol={n}" for n in there] + [twin],
                       check=True, env=env)
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-d", twin], capture_output=True, text=True,
                          check=True, env=env).stdout
    if kind == "unnamed":
        function = re.search(r"^[0-9a-f]+ <(.*)>:$", dump, re.M).group(1)
        if function in there:
            sys.exit(f"the disassembly still names {function}")
    body = dump.split(f"<{function}>:\n", 1)[1].split("\n\n", 1)[0]
    image_base = struct.unpack_from("<I", data, opt + 28)[0]
    for line in body.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t", line)
        if m and len(m.group(2).split()) == len(fault):
            rva = int(m.group(1), 16) - image_base
            break
    else:
        sys.exit(f"no {len(fault)}-byte instruction in {function}")
    if kind != "stale":
        twin_data, _, _, twin_offset = load(twin)
        twin_data[twin_offset(rva):twin_offset(rva) + len(fault)] = fault
        open(twin, "wb").write(bytes(twin_data))
    data[offset(rva):offset(rva) + len(fault)] = fault
open(shipped, "wb").write(bytes(data))
PY
  bin=$scratch/bin
fi

rc=0
"$check" "$bin" >"$scratch/out" 2>&1 || rc=$?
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
