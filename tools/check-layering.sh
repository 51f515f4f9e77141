#!/usr/bin/env bash
# Nothing above platform/ may include a Windows header: the logic builds and runs natively.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hits=$(grep -rEln '#include *<(windows|winbase|winuser|commctrl|shellapi|shlobj|commdlg|winreg)\.h>' \
  "$root/app" "$root/backup" "$root/list" "$root/settings" "$root/core" "$root/platform"/*.h "$root/tests/support" || true)
if [ -n "$hits" ]; then
  echo "check-layering: Windows headers outside platform/win32:" >&2
  echo "$hits" >&2
  exit 1
fi
