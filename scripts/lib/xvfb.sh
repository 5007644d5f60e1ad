# shellcheck shell=bash
# Sourced by the scripts that run the window program on a virtual X display of their own (and,
# for its sound, a PulseAudio of their own with a null sink).
#
# start_xvfb WORKDIR: starts Xvfb (1280x1024, 24 bits) on a free display number, which it tells on
# fd 3, sets xvfb_pid and exports DISPLAY; fails (lib/common.sh) when it does not start.
#
# The server never resets. By default an X server resets each time its last client leaves, and a
# reset drops every connection still being set up: a program started as the one before it (or an
# xdotool) ended was then told it cannot connect to the display, now and then.
start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# start_null_sink WORKDIR: where PulseAudio is installed, starts one of its own with a single null
# sink, listening on WORKDIR/pulse/native; sets pulse_pid, and pulse_socket to that socket once it
# answers. Succeeds when the socket is there, else returns 1 (the caller plays without sound).
start_null_sink() {
  local work=$1
  pulse_socket=""
  command -v pulseaudio >/dev/null || return 1
  mkdir -p "$work/pulse"
  local socket=$work/pulse/native
  XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L module-null-sink \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do
    [ -S "$socket" ] && break
    sleep 0.1
  done
  [ -S "$socket" ] || return 1
  pulse_socket=$socket
}
