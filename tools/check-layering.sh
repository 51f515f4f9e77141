#!/usr/bin/env bash
# The floors of the program, from the top: app/ wires the windows together; backup/, list/ and
# settings/ are the program's areas; gui/ is what the areas share of the window; core/ and
# platform/ lie below all of them.
# - Nothing above platform/win32 may include a Windows header: the logic builds and runs natively.
# - Nothing below app/ includes anything from app/, and nothing below the areas includes an area,
#   so every area can also be driven without the main window (the automatic backup runs without it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
hits=$(grep -rEln '#include *<(windows|winbase|winuser|commctrl|shellapi|shlobj|commdlg|winreg)\.h>' \
  "$root/app" "$root/gui" "$root/backup" "$root/list" "$root/settings" "$root/core" "$root/platform"/*.h \
  "$root/tests/support" || true)
if [ -n "$hits" ]; then
  echo "check-layering: Windows headers outside platform/win32:" >&2
  echo "$hits" >&2
  failed=1
fi
hits=$(grep -rEn '#include *"app/' "$root/gui" "$root/backup" "$root/list" "$root/settings" "$root/core" \
  "$root/platform" || true)
if [ -n "$hits" ]; then
  echo "check-layering: below app/, these include app/:" >&2
  echo "$hits" >&2
  failed=1
fi
hits=$(grep -rEn '#include *"(backup|list|settings)/' "$root/gui" "$root/core" "$root/platform" || true)
if [ -n "$hits" ]; then
  echo "check-layering: below backup/, list/ and settings/, these include one of them:" >&2
  echo "$hits" >&2
  failed=1
fi
exit "$failed"
