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
# As root Wine keeps every attribute whatever the order of the calls; for an ordinary user a
# file that is read-only takes no more. So a root run also runs the Win32 platform tests as such
# a user (made here when missing). The user may not reach this clone (a checkout under /root),
# so the test program and the two Wine scripts are copied, with a Wine prefix of their own, into
# a folder under the temporary folder.
if [ "$(id -u)" -eq 0 ]; then
  user=nemuris-tests
  id -u "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user" || id -u "$user" >/dev/null
  own=$(mktemp -d "${TMPDIR:-/tmp}/nemuris-tests.XXXXXX")
  trap 'rm -rf "$own"' EXIT
  mkdir -p "$own/tools" "$own/bin"
  cp tools/wine-run.sh tools/wine-prefix.sh "$own/tools/"
  cp build/win32-tests/bin/win32_platform_tests.exe "$own/bin/"
  chown -R "$user:" "$own"
  chmod 755 "$own"
  runuser -u "$user" -- env HOME="$(getent passwd "$user" | cut -d: -f6)" NEMURIS_WINEPREFIX="$own/wineprefix" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$own/tools/wine-run.sh" "$own/bin/win32_platform_tests.exe"
fi
# The whole product: backups by the real program under Wine (set to Windows 95, 98, then XP),
# restored in DOSBox.
NEMURIS_WINDOWS_VERSION=win95 tools/roundtrip.sh
NEMURIS_WINDOWS_VERSION=win98 tools/roundtrip.sh
NEMURIS_WINDOWS_VERSION=winxp tools/roundtrip.sh
# The final moves onto drives too small for the products (small tmpfs drives: as root, through
# sudo, or in a user and mount namespace of its own for any other user).
tools/full-drive.sh
echo "test: every test passed"
