# Sourced by scripts/wine-run and scripts/run32: the Wine settings they share
# and one virtual X display (Xvfb) per call, so that windows and message boxes
# can open. The display is stopped when the sourcing script exits; callers
# must therefore not `exec` the program they run.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

start_virtual_display() {
  [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null || return 0
  local d
  for d in $(seq 90 140); do
    [ -e "/tmp/.X$d-lock" ] && continue
    Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$d"
    trap 'kill $xvfb_pid 2>/dev/null' EXIT
    trap 'exit 143' TERM INT HUP
    sleep 0.5
    # Another call may have taken the same number between the test and the start.
    if kill -0 "$xvfb_pid" 2>/dev/null; then return 0; fi
    unset DISPLAY
    trap - EXIT TERM INT HUP
  done
}
