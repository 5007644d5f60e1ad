#!/usr/bin/env bash
# Smoke test of the program in its window on a virtual X display: it starts, takes the setup
# key, shows the demo, takes a screenshot on F12, and ends with exit code 255 and no process left
# when its window is closed.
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
fail() {
  echo "xvfb-smoke: FAIL: $*" >&2
  for f in stdout stderr; do
    [ -s "$work/$f" ] && { echo "--- voranthe's $f:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

# A display of our own: Xvfb picks a free number and tells it on fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/pictures"
(cd "$build" && exec env SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$work/pictures" ./voranthe >"$work/stdout" 2>"$work/stderr") &
demo_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^VORANTHE$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "voranthe ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window named VORANTHE"

# The setup screen's autodetection (harmless if the screen is not up yet).
sleep 1
xdotool mousemove --window "$window" 20 20 key 6 || fail "cannot type into the window"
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
xdotool key F12 || fail "cannot press F12"
picture="$work/pictures/voranthe-0001.png"
for _ in $(seq 50); do
  grep -qF "$picture" "$work/stderr" 2>/dev/null && break
  sleep 0.1
done
grep -qF "$picture" "$work/stderr" || fail "F12 wrote no screenshot (or did not say where)"
# The header: width and height (the 256-colour modes' 320x400), 8 bits, colour type 3 (palette).
header=$(od -An -tu1 -j16 -N10 "$picture" | tr -s ' ' | sed 's/^ //')
[ "$header" = "0 0 1 64 0 0 1 144 8 3" ] || fail "the screenshot is not a 320x400 indexed PNG (header $header)"

xdotool windowclose "$window" || fail "cannot close the window"
code=""
for _ in $(seq 100); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
  fail "voranthe still runs 10 s after its window was closed"
fi
wait "$demo_pid"
code=$?
demo_pid=""
[ "$code" -eq 255 ] || fail "exit code $code after the window was closed (expected 255)"
left=$(pgrep -P $$ -x voranthe)
[ -z "$left" ] || fail "voranthe processes left: $left"
echo "xvfb-smoke: ok (screenshot $shot, F12 picture, exit code 255)"
