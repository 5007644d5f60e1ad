# shellcheck shell=bash
# Sourced by the scripts that run the window program on a virtual X display of their own.
#
# start_xvfb WORKDIR: starts Xvfb (1280x1024, 24 bits) on a free display number, which it tells on
# fd 3, sets xvfb_pid and exports DISPLAY; fails (lib/common.sh) when it does not start.
start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
