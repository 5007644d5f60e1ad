#!/usr/bin/env bash
# Smoke test of the program in its window on a virtual X display: it starts, takes the setup
# key, shows the demo, takes a screenshot on F12, and ends with exit code 255 and no process left
# when its window is closed; Pause stops the picture and Ctrl+C still ends a paused demo at once;
# Escape, Ctrl+C typed into the window, SIGINT, SIGTERM and SIGHUP end it at once the same way
# (a hang-up with the final screen on standard output); a window resized far past what any
# renderer draws does not end it; without a sound card it writes nothing on standard error; a
# first size larger than the desktop is fitted to it; an error without a terminal stays in the
# window until a click (with --keys it ends at once), its message on standard error too; a thread
# that cannot be made ends it with exit code 1 and a line that names the cause.
#
# Usage: scripts/xvfb-smoke.sh SCREENSHOT.png [BUILD_DIR]   (BUILD_DIR defaults to ./build)
# Needs Xvfb, xdotool and ImageMagick (import, convert).
# -e is left out on purpose: the program's exit codes are read with wait and every other failure is
# reported by fail, which names the case.
set -uo pipefail
script_name="xvfb-smoke"
. "$(dirname "$0")/lib/common.sh"

shot=${1:?usage: xvfb-smoke.sh SCREENSHOT.png [BUILD_DIR]}
build=${2:-build}
case $shot in /*) ;; *) shot="$PWD/$shot" ;; esac
[ -x "$build/voranthe" ] || { echo "xvfb-smoke: no $build/voranthe" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "xvfb-smoke: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill -9 "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail_context=""
on_fail() {
  for f in stdout stderr; do
    [ -s "$work/$f" ] && { echo "--- voranthe's $f:" >&2; cat "$work/$f" >&2; }
  done
  if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "--- the X server has ended; its log:" >&2
    cat "$work/xvfb.log" >&2
  fi
  return 0
}

# A display of our own.
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb "$work"

mkdir "$work/pictures"
# start_demo [ENV=VALUE...]: runs the program (sound through SDL's dummy output unless told
# otherwise; no terminal, as from a desktop's menu; the options in the array demo_args) and waits
# for its window, whose id goes to $window.
demo_args=()
start_demo() {
  (cd "$build" && exec env SDL_AUDIODRIVER=dummy "$@" ./voranthe "${demo_args[@]}" </dev/null >"$work/stdout" \
    2>"$work/stderr") &
  demo_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^VORANTHE$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window named VORANTHE"
}

# type_keys KEYS...: types into the window (the pointer in it gives it the keyboard).
type_keys() {
  xdotool mousemove --window "$window" 20 20 key "$@" || fail "cannot type into the window"
}

# look FILE: a screenshot of the display as FILE; true when it is not all black.
look() {
  kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended while running"
  import -window root "$1" 2>/dev/null || fail "no screenshot"
  local peak
  peak=$(convert "$1" -colorspace Gray -format '%[fx:maxima]' info: 2>/dev/null)
  [ -n "$peak" ] && [ "$peak" != "0" ]
}

# pixels FILE: a fingerprint of the picture's pixels (not of the file, which carries a date).
pixels() { convert "$1" rgb:- | md5sum | cut -d" " -f1; }

# wait_for_picture: waits until the window shows something (the setup screen), whose screenshot is
# left in $work/seen.png.
wait_for_picture() {
  for _ in $(seq 100); do
    look "$work/seen.png" && return 0
    sleep 0.1
  done
  fail "the window stayed black for ten seconds"
}

# wait_for_demo: after the setup key, waits until the window shows a picture that is neither black
# nor the setup screen (the demo runs), whose screenshot is left in $work/seen.png. The setup
# screen's cursor blinks (about twice a second): every picture it shows for a second before the
# key counts as the setup screen.
wait_for_demo() {
  wait_for_picture
  local setup seen until=$(($(date +%s%3N) + 1000))
  setup=" $(pixels "$work/seen.png") "
  while [ "$(date +%s%3N)" -lt "$until" ]; do
    look "$work/seen.png" && setup+="$(pixels "$work/seen.png") "
    sleep 0.05
  done
  type_keys 6
  for _ in $(seq 100); do
    if look "$work/seen.png"; then
      seen=$(pixels "$work/seen.png")
      case $setup in *" $seen "*) ;; *) return 0 ;; esac
    fi
    sleep 0.1
  done
  fail "the demo showed no picture of its own within ten seconds of the setup key"
}

# screenshot: F12, then waits until the program says where it wrote the screenshot; its path goes
# to $picture.
screenshot() {
  local before
  before=$(grep -c '\.png$' "$work/stderr" 2>/dev/null)
  type_keys F12
  for _ in $(seq 50); do
    [ "$(grep -c '\.png$' "$work/stderr" 2>/dev/null)" -gt "${before:-0}" ] && break
    sleep 0.1
  done
  picture=$(grep '\.png$' "$work/stderr" | tail -n1)
  [ "$(grep -c '\.png$' "$work/stderr")" -gt "${before:-0}" ] && [ -s "$picture" ] ||
    fail "F12 wrote no screenshot (or did not say where)"
}

# expect_end CODE TENTHS: the program ends with CODE within TENTHS tenths of a second.
expect_end() {
  for _ in $(seq "$2"); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "voranthe still runs $(($2 / 10)) s later"
  wait "$demo_pid"
  local code=$?
  demo_pid=""
  [ "$code" -eq "$1" ] || fail "exit code $code (expected $1)"
}

# quiet: nothing on standard error.
quiet() {
  [ -s "$work/stderr" ] && fail "unexpected output on standard error"
  return 0
}

fail_context="the demo in its window"
start_demo XDG_PICTURES_DIR="$work/pictures"
# The setup screen's autodetection, then the demo's first picture.
wait_for_demo
cp "$work/seen.png" "$shot" || fail "cannot write $shot"

# F12: the emulated screen as an indexed PNG in the pictures folder, its path on stderr.
screenshot
[ "$picture" = "$work/pictures/voranthe-0001.png" ] || fail "the first screenshot is $picture"
# The header: width and height (the 256-colour modes' 320x400), 8 bits, colour type 3 (palette).
header=$(od -An -tu1 -j16 -N10 "$picture" | tr -s ' ' | sed 's/^ //')
[ "$header" = "0 0 1 64 0 0 1 144 8 3" ] || fail "the screenshot is not a 320x400 indexed PNG (header $header)"
# The screenshot's line is the only one on standard error.
: >"$work/stderr"

# Destroyed by another client, the window ends the program at once (not after the 5 s allowed for
# a program asked to end that does not stop).
xdotool windowclose "$window" || fail "cannot close the window"
expect_end 255 20
quiet

fail_context="a first size larger than the desktop"
demo_args=(--window 3000x2000)
start_demo
wait_for_picture
# The 1280x1024 display's usable area is all of it: 3000x2000 in its shape fits as 1280x853.
geometry=$(xdotool getwindowgeometry --shell "$window")
size="$(echo "$geometry" | sed -n 's/^WIDTH=//p')x$(echo "$geometry" | sed -n 's/^HEIGHT=//p')"
[ "$size" = 1280x853 ] || fail "the window is $size, not fitted to the desktop"
kill -INT "$demo_pid"
expect_end 255 10
quiet
demo_args=()

fail_context="Pause during a scene"
start_demo XDG_PICTURES_DIR="$work/pictures"
wait_for_demo
type_keys Pause
# The window takes Pause before the F12 after it, and the machine stops at its next frame: once two
# screenshots in a row are the same, it has stopped.
screenshot
previous=$picture
stopped=""
for _ in $(seq 20); do
  screenshot
  if cmp -s "$previous" "$picture"; then stopped=yes; break; fi
  previous=$picture
done
[ -n "$stopped" ] || fail "the picture went on changing after Pause"
# Time passes on the clock, not in the demo.
sleep 1.5
screenshot
cmp -s "$previous" "$picture" || fail "the picture changed while paused"
kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended while paused"
type_keys ctrl+c
expect_end 255 10

# Escape: the PC thread's last wake-up of the window may reach the X server after the window has
# gone, which must not end the program with Xlib's error (a race: a few tries).
for try in 1 2 3; do
  fail_context="Escape during a scene (try $try)"
  start_demo
  wait_for_demo
  type_keys Escape
  expect_end 255 10
  quiet
done

fail_context="Ctrl+C typed into the window during a scene"
start_demo
wait_for_demo
type_keys ctrl+c
expect_end 255 10
quiet

for renderer in software opengl; do
  fail_context="a window resized past what the $renderer renderer draws"
  start_demo SDL_RENDER_DRIVER=$renderer
  wait_for_demo
  # What is waited for is that nothing happens: a second at each size for the program to draw (and,
  # were it to fail, to end).
  xdotool windowsize "$window" 32767 32767 2>/dev/null
  sleep 1
  kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended after its window grew"
  xdotool windowsize "$window" 40000 30000 2>/dev/null
  sleep 1
  kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended after its window was given an impossible size"
  xdotool windowsize "$window" 800 600 2>/dev/null
  sleep 0.5
  type_keys ctrl+c
  expect_end 255 10
  quiet
done

for signal in INT TERM; do
  fail_context="SIG$signal during a scene"
  start_demo
  wait_for_demo
  kill -"$signal" "$demo_pid"
  expect_end 255 10
  quiet
done

fail_context="SIGHUP on the setup screen"
start_demo
wait_for_picture
kill -HUP "$demo_pid"
expect_end 255 10
grep -q 'SETUP SCREEN' "$work/stdout" || fail "no final screen on standard output"
quiet

fail_context="no sound card"
start_demo SDL_AUDIODRIVER=alsa
wait_for_demo
type_keys ctrl+c
expect_end 255 10
quiet

fail_context="an error with no terminal (from a desktop's menu)"
demo_args=(--module "$work/no-such.s3m")
start_demo
wait_for_demo
# The demo's "picture" is the error's text screen, which stays until a click.
kill -0 "$demo_pid" 2>/dev/null || fail "voranthe did not wait with its error in the window"
xdotool mousemove --window "$window" 20 20 click 1 || fail "cannot click into the window"
expect_end 1 10
grep -q 'MIDAS Error: Unable to open module file' "$work/stderr" || fail "no error message on standard error"
grep -q 'MIDAS Error: Unable to open module file' "$work/stdout" || fail "no error message on standard output"

fail_context="an error in a run with --keys"
demo_args=(--keys 6 --module "$work/no-such.s3m")
(cd "$build" && exec env SDL_AUDIODRIVER=dummy ./voranthe "${demo_args[@]}" </dev/null >"$work/stdout" \
  2>"$work/stderr") &
demo_pid=$!
expect_end 1 100
grep -q 'MIDAS Error: Unable to open module file' "$work/stderr" || fail "no error message on standard error"
demo_args=()

# Threads that cannot be made (a user's process limit): the PC's thread, then the sound's. The limit
# counts the user's threads, so the run is made as a user of its own (only root can).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  for limit in "1 cannot start the emulated PC's thread: Resource temporarily unavailable" \
    "2 cannot open the sound output: "; do
    threads=${limit%% *}
    fail_context="ulimit -u $threads"
    (cd "$build" && exec env SDL_AUDIODRIVER=dummy setpriv --reuid=54321 --regid=54321 --clear-groups \
      bash -c 'ulimit -u "$0" && exec ./voranthe --keys 6' "$threads" </dev/null >"$work/stdout" 2>"$work/stderr") &
    demo_pid=$!
    expect_end 1 100
    grep -q "^voranthe: ${limit#* }" "$work/stderr" || fail "standard error does not say why"
    grep -q 'terminate\|system_error' "$work/stderr" && fail "an uncaught exception"
  done
else
  echo "xvfb-smoke: the thread limits are tried only as root (they need a user of their own)" >&2
fi

left=$(pgrep -P $$ -x voranthe)
[ -z "$left" ] || fail "voranthe processes left: $left"
echo "xvfb-smoke: ok (screenshot $shot; F12, Pause, closing, Escape, Ctrl+C, SIGINT, SIGTERM, SIGHUP, a huge window, no sound card," \
  "a window larger than the desktop, an error kept in the window, thread limits)"
