#!/usr/bin/env bash
# Installs what the build and the tests need, builds both configurations and runs every test:
# the native logic tests, the archiver against outside LZH tools, the DOS programs in DOSBox,
# the Win32 program and wrappers under Wine, and backups made under Wine restored in DOSBox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
tools/install-deps.sh

cmake --preset native >/dev/null
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"

cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$jobs"
# The Wine tests share one prefix and one virtual display.
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build/win32 --output-on-failure
else
  ctest --test-dir build/win32 --output-on-failure
fi
# The whole product: backups by the real program under Wine, restored in DOSBox.
tools/roundtrip.sh
echo "test: every test passed"
