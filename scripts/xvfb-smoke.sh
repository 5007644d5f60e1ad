#!/usr/bin/env bash
# Smoke test of the program in its window on a virtual X display: it starts, takes the setup
# key, shows the demo, takes a screenshot on F12, and ends with exit code 255 and no process left
# when its window is closed; Pause stops the picture and Ctrl+C still ends a paused demo at once;
# Ctrl+C typed into the window, SIGINT, SIGTERM and SIGHUP end it at once the same way
# (a hang-up with the final screen on standard output); a window resized far past what any
# renderer draws does not end it; without a sound card it writes nothing on standard error.
#
# Usage: scripts/xvfb-smoke.sh SCREENSHOT.png [BUILD_DIR]   (BUILD_DIR defaults to ./build)
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -uo pipefail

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
case_name=""
fail() {
  echo "xvfb-smoke: FAIL${case_name:+ ($case_name)}: $*" >&2
  for f in stdout stderr; do
    [ -s "$work/$f" ] && { echo "--- voranthe's $f:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

# A display of our own.
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb "$work"

mkdir "$work/pictures"
# start_demo [ENV=VALUE...]: runs the program (sound through SDL's dummy output unless told
# otherwise) and waits for its window, whose id goes to $window.
start_demo() {
  (cd "$build" && exec env SDL_AUDIODRIVER=dummy "$@" ./voranthe >"$work/stdout" 2>"$work/stderr") &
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

case_name="the demo in its window"
start_demo XDG_PICTURES_DIR="$work/pictures"
# The setup screen's autodetection (harmless if the screen is not up yet).
sleep 1
type_keys 6
# A few seconds of the demo; the screenshot is the last of them that is not all black (the
# intro has dark moments between its captions).
shown=""
for i in 1 2 3 4 5 6; do
  sleep 1
  kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended while running"
  import -window root "$work/shot$i.png" || fail "no screenshot"
  peak=$(convert "$work/shot$i.png" -colorspace Gray -format '%[fx:maxima]' info: 2>/dev/null)
  if [ -n "$peak" ] && [ "$peak" != "0" ]; then shown="$work/shot$i.png"; fi
done
[ -n "$shown" ] || fail "the window stayed black for six seconds"
cp "$shown" "$shot" || fail "cannot write $shot"

# F12: the emulated screen as an indexed PNG in the pictures folder, its path on stderr.
type_keys F12
picture="$work/pictures/voranthe-0001.png"
for _ in $(seq 50); do
  grep -qF "$picture" "$work/stderr" 2>/dev/null && break
  sleep 0.1
done
grep -qF "$picture" "$work/stderr" || fail "F12 wrote no screenshot (or did not say where)"
# The header: width and height (the 256-colour modes' 320x400), 8 bits, colour type 3 (palette).
header=$(od -An -tu1 -j16 -N10 "$picture" | tr -s ' ' | sed 's/^ //')
[ "$header" = "0 0 1 64 0 0 1 144 8 3" ] || fail "the screenshot is not a 320x400 indexed PNG (header $header)"
# The screenshot's line is the only one on standard error.
: >"$work/stderr"

xdotool windowclose "$window" || fail "cannot close the window"
expect_end 255 100
quiet

case_name="Pause during a scene"
start_demo XDG_PICTURES_DIR="$work/pictures"
type_keys 6
sleep 3
type_keys Pause
sleep 0.5
type_keys F12
sleep 1.5
type_keys F12
for _ in $(seq 50); do
  [ -s "$work/pictures/voranthe-0003.png" ] && break
  sleep 0.1
done
cmp -s "$work/pictures/voranthe-0002.png" "$work/pictures/voranthe-0003.png" ||
  fail "the picture changed while paused"
kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended while paused"
type_keys ctrl+c
expect_end 255 10

case_name="Ctrl+C typed into the window during a scene"
start_demo
type_keys 6
sleep 2
type_keys ctrl+c
expect_end 255 10
quiet

for renderer in software opengl; do
  case_name="a window resized past what the $renderer renderer draws"
  start_demo SDL_RENDER_DRIVER=$renderer
  type_keys 6
  sleep 1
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
  case_name="SIG$signal during a scene"
  start_demo
  type_keys 6
  sleep 2
  kill -"$signal" "$demo_pid"
  expect_end 255 10
  quiet
done

case_name="SIGHUP on the setup screen"
start_demo
sleep 1
kill -HUP "$demo_pid"
expect_end 255 10
grep -q 'SETUP SCREEN' "$work/stdout" || fail "no final screen on standard output"
quiet

case_name="no sound card"
start_demo SDL_AUDIODRIVER=alsa
type_keys 6
sleep 1
type_keys ctrl+c
expect_end 255 10
quiet

left=$(pgrep -P $$ -x voranthe)
[ -z "$left" ] || fail "voranthe processes left: $left"
echo "xvfb-smoke: ok (screenshot $shot; F12, Pause, closing, Ctrl+C, SIGINT, SIGTERM, SIGHUP, a huge window, no sound card)"
