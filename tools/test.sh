#!/usr/bin/env bash
# Installs what the build and the tests need, builds both configurations and runs every test:
# the native logic tests, the archiver against outside LZH tools, the DOS programs in DOSBox,
# the Win32 program and wrappers under Wine, and backups made under Wine restored in DOSBox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
tools/install-deps.sh
# The i486 cross compilers of what ships: built once per machine, then reused.
tools/toolchain.sh >/dev/null

cmake --preset native >/dev/null
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"

# What ships, built with the i486 compilers, whose runtime loads on Windows 95/98 ...
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$jobs"
ctest --test-dir build/win32 --output-on-failure
# ... and the Win32 tests, built with the compilers GoogleTest needs, driving those binaries.
# The end-to-end tests run in prefixes set to Windows 95, 98 and XP, the platform tests in Wine's default.
cmake --preset win32-tests >/dev/null
cmake --build build/win32-tests -j"$jobs"
# The Wine tests share one virtual display.
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build/win32-tests --output-on-failure
else
  ctest --test-dir build/win32-tests --output-on-failure
fi
# The whole product: backups by the real program under Wine (set to Windows 95, 98, then XP),
# restored in DOSBox.
NEMURIS_WINDOWS_VERSION=win95 tools/roundtrip.sh
NEMURIS_WINDOWS_VERSION=win98 tools/roundtrip.sh
NEMURIS_WINDOWS_VERSION=winxp tools/roundtrip.sh
echo "test: every test passed"
