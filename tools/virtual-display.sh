# Sourced by the scripts that need a display when there is none: starts Xvfb on a display it
# picks itself (-displayfd, so servers started at the same time never race for a number), exports
# DISPLAY and sets VIRTUAL_DISPLAY_PID for the caller's clean-up. Fails when the server does not
# come up within 10 s.
#   . tools/virtual-display.sh; start_virtual_display || exit 1
start_virtual_display() {
  local named
  named=$(mktemp "${TMPDIR:-/tmp}/nemuris-display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$named" ] && break
    kill -0 "$VIRTUAL_DISPLAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$named" ]; then
    rm -f "$named"
    echo "the virtual display did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -dc 0-9 <"$named")"
  rm -f "$named"
}
