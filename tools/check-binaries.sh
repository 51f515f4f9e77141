#!/usr/bin/env bash
# Checks what the Win32 build ships: nemuris.exe a PE32 i386 GUI program, Unlha32.dll exporting
# Unlha and UnlhaGetVersion by their plain names, neither needing a DLL that a bare Windows
# lacks (no libstdc++, libgcc or winpthread), both marked for Windows 4.0, every import of each
# on the allow list tools/win32-imports.txt (what Windows 95/98 have), both stripped, no
# instruction that an i486 lacks anywhere in their code (the runtime's included), and no TLS
# directory in Unlha32.dll (Windows 95 refuses to load a DLL that has one).
#   tools/check-binaries.sh BIN_FOLDER [SYMBOLS_FOLDER]
# The shipped binaries carry no symbols; the instruction check names functions from the copies
# the build keeps with their symbols (SYMBOLS_FOLDER, by default BIN_FOLDER/../symbols), after
# making sure that their code is the shipped code byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
symbols=${2:-$bin/../symbols}
allow=$here/win32-imports.txt
cpu_exceptions=$here/i486-exceptions.txt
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
  # A bare Windows 95 has comctl32 4.00: each comctl32 import must be marked as one it has.
  for fn in $(awk '$1 == "comctl32.dll" {print $2}' <<<"$found"); do
    if ! grep -E "^$f +comctl32\.dll +$fn +#" "$allow" | grep -q '# comctl32 4\.00 '; then
      echo "check-binaries: $f imports $fn, which is not marked as comctl32 4.00 in tools/win32-imports.txt" >&2
      fail=1
    fi
  done
  allowed=$(sed -e 's/#.*//' "$allow" | awk -v b="$f" '$1 == b {print tolower($2), $3}' | sort -u)
  extra=$(comm -23 <(echo "$found") <(echo "$allowed"))
  if [ -n "$extra" ]; then
    echo "check-binaries: $f imports what tools/win32-imports.txt does not allow:" >&2
    sed 's/^/  /' <<<"$extra" >&2
    fail=1
  fi
done

# Every directory the loader reads (imports, resources, TLS, ...) must lie inside the image, and a
# TLS directory's addresses too: Windows refuses a program whose directory points elsewhere
# (the linker leaves it so when it has dropped the runtime's _tls_used), while Wine never looks.
for f in nemuris.exe Unlha32.dll; do
  if ! outside=$(python3 - "$bin/$f" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[pe:pe + 4] != b"PE\0\0":
    sys.exit("not a PE file")
count, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
opt = pe + 24
image_base, = struct.unpack_from("<I", data, opt + 28)
sections = [struct.unpack_from("<II", data, opt + opt_size + i * 40 + 8) for i in range(count)]  # size, RVA
def inside(rva, size=1):
    return any(va <= rva and rva + size <= va + vsize for vsize, va in sections)
def offset(rva):
    for i, (vsize, va) in enumerate(sections):
        if va <= rva < va + vsize:
            raw, = struct.unpack_from("<I", data, opt + opt_size + i * 40 + 20)
            return raw + rva - va
names = {1: "import", 2: "resource", 5: "relocation", 9: "TLS", 12: "import address"}
for entry in range(struct.unpack_from("<I", data, opt + 92)[0]):
    rva, size = struct.unpack_from("<II", data, opt + 96 + entry * 8)
    if size == 0 or entry == 4:  # entry 4 holds a file offset, not an address
        continue
    what = names.get(entry, f"entry {entry}")
    if not inside(rva, size):
        print(f"its {what} directory (at {rva:#x}, {size} bytes) lies outside the image")
    elif entry == 9:
        for field, va in zip(("data start", "data end", "index", "callbacks"),
                             struct.unpack_from("<4I", data, offset(rva))):
            if va and not inside(va - image_base):
                print(f"its TLS directory's {field} address {va:#x} lies outside the image")
PY
  ) || [ -n "$outside" ]; then
    echo "check-binaries: $f: ${outside:-its header cannot be read}: Windows does not load it" >&2
    fail=1
  fi
done

# Unlha32.dll: no TLS directory at all. Windows 95 fails LoadLibrary of a DLL that has one,
# whatever it holds.
tls=$(python3 - "$bin/Unlha32.dll" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[pe:pe + 4] != b"PE\0\0":
    sys.exit("not a PE file")
rva, size = struct.unpack_from("<II", data, pe + 24 + 96 + 9 * 8)
print(f"{rva:x} {size:x}")
PY
)
if [ "$tls" != "0 0" ]; then
  echo "check-binaries: Unlha32.dll has a TLS directory (at $tls): Windows 95 does not load it" >&2
  fail=1
fi

# Stripped: symbols and debugging data only make the download larger.
for f in nemuris.exe Unlha32.dll; do
  if LC_ALL=C i686-w64-mingw32-objdump -h "$bin/$f" | grep -q ' \.debug_'; then
    echo "check-binaries: $f carries debugging data" >&2
    fail=1
  fi
  if [ -n "$(LC_ALL=C i686-w64-mingw32-nm "$bin/$f" 2>/dev/null | head -1)" ]; then
    echo "check-binaries: $f carries a symbol table" >&2
    fail=1
  fi
done

# Instructions that an i486 lacks: the Pentium Pro's conditional moves and fcomi family, MMX,
# SSE and 3DNow! (their registers or their memory-only forms), the long NOPs and hint space,
# the fast system calls, cmpxchg8b, the model-specific registers and everything later. cpuid
# and rdtsc are allowed only after a test of the EFLAGS ID bit (0x200000) in the same function: an
# i486 without cpuid has no such bit. An exception names one function exactly, with its reason,
# in tools/i486-exceptions.txt.
if [ ! -f "$cpu_exceptions" ] || grep -Ev '^[[:space:]]*(#|$)' "$cpu_exceptions" | awk 'NF < 2 {bad=1} END {exit !bad}'; then
  echo "check-binaries: $cpu_exceptions is missing or has an exception without its reason" >&2
  fail=1
fi
code_section() { i686-w64-mingw32-objcopy -O binary --only-section=.text "$1" "$2"; }
for f in nemuris.exe Unlha32.dll; do
  twin=$symbols/$f
  if [ ! -f "$twin" ]; then
    echo "check-binaries: $twin is missing (the copy with symbols that names the functions)" >&2
    fail=1
    continue
  fi
  scratch=$(mktemp -d)
  code_section "$bin/$f" "$scratch/shipped"
  code_section "$twin" "$scratch/named"
  if ! cmp -s "$scratch/shipped" "$scratch/named"; then
    echo "check-binaries: $twin does not hold the code of $bin/$f" >&2
    fail=1
  fi
  rm -rf "$scratch"
  if ! found=$(i686-w64-mingw32-objdump -d --no-show-raw-insn "$twin" | awk -v exceptions="$cpu_exceptions" '
    BEGIN {
      while ((getline line < exceptions) > 0) {
        sub(/#.*/, "", line)
        if (split(line, w, " ") >= 2) excused[w[1]] = 1
      }
      prefix["rep"]; prefix["repz"]; prefix["repe"]; prefix["repnz"]; prefix["repne"]
      prefix["lock"]; prefix["data16"]; prefix["addr16"]; prefix["notrack"]; prefix["bnd"]
      prefix["cs"]; prefix["ds"]; prefix["es"]; prefix["fs"]; prefix["gs"]; prefix["ss"]
    }
    function flush() {
      if (fn != "") functions++
      if (fn != "" && !(fn in excused)) {
        if (gated != "") { bad = bad gated; count += gated_count }
        if (bad != "") { printf "%s:%s (%d)\n", fn, bad, count; total += count }
      }
      fn = ""; bad = ""; count = 0; gated = ""; gated_count = 0; id_test = 0; seen_pushf = 0; seen_bit = 0
    }
    # Code without a symbol of its own is checked under the label objdump gives it (<.text>, or
    # <next_symbol-0x30> before the first symbol of a section), or, where no label comes first,
    # under the name of the section.
    /^Disassembly of section / { flush(); code = 1; fn = "(the start of " substr($4, 1, length($4) - 1) ")"; next }
    # The linker puts the constructor lists and the exception tables at the end of .text: data.
    /^[0-9a-f]+ <.*>:$/ {
      flush()
      name = substr($2, 2, length($2) - 3)
      if (name ~ /^_*CTOR_LIST__$/) code = 0
      if (code) fn = name
      next
    }
    !code || fn == "" { next }
    {
      n = split($0, part, "\t")
      if (n < 2) next
      instructions++
      text = part[2]
      k = split(text, word, " ")
      i = 1
      while (i <= k && (word[i] in prefix)) i++
      op = word[i]
      args = ""
      for (j = i + 1; j <= k; j++) args = args " " word[j]
      if (op == "pushf" || op == "pushfl" || op == "popf" || op == "popfl") seen_pushf = 1
      if (args ~ /\$0x200000(,|$)/) seen_bit = 1
      id_test = seen_pushf && seen_bit
      if (op ~ /^(cpuid|rdtsc)$/) {
        if (!id_test) { if (index(gated " ", " " op " ") == 0) gated = gated " " op; gated_count++ }
        next
      }
      if (op ~ /^(cmov|fcmov|f(u)?comip?$|sysenter|sysexit|syscall|sysret|rdpmc|rdmsr|wrmsr|rdtscp|cmpxchg(8|16)b|emms|femms|[ls]dmxcsr|stmxcsr|fxsave|fxrstor|xsave|xrstor|xgetbv|clflush|movnti|[lms]fence|prefetch|popcnt|lzcnt|tzcnt|movbe|crc32|rdrand|rdseed|fisttp|nop[lw]|endbr|ud1|andn|bextr|bls|bzhi|sarx|shlx|shrx|rorx|mulx|pdep|pext|adcx|adox|monitor|mwait)/ ||
          args ~ /%[xyz]?mm[0-9]/) {
        if (index(bad " ", " " op " ") == 0) bad = bad " " op
        count++
      }
    }
    END { flush(); printf "READ %d instructions in %d functions\n", instructions, functions
          if (total) printf "TOTAL %d\n", total }'); then
    echo "check-binaries: $f: its code could not be read" >&2
    fail=1
    continue
  fi
  read_line=$(sed -n 's/^READ //p' <<<"$found")
  if grep -q '^TOTAL ' <<<"$found"; then
    total=$(sed -n 's/^TOTAL //p' <<<"$found")
    echo "check-binaries: $f holds instructions that an i486 lacks ($total), in these functions:" >&2
    grep -v '^TOTAL \|^READ ' <<<"$found" | sed 's/^/  /' >&2
    fail=1
  else
    echo "check-binaries: $f: $read_line read, none that an i486 lacks"
  fi
done
if [ "$fail" -eq 0 ]; then
  echo "check-binaries: $bin: both binaries pass (imports on the list, Windows 4.0, stripped, i486 code, no TLS directory in Unlha32.dll)"
fi
exit $fail
