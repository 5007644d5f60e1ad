#!/usr/bin/env bash
# The window's timeline on a virtual X display: a whole run with the recorder's keys and time of
# day shows the recorder's frames (the frame log's fingerprints equal voranthe-frame-hashes line
# for line) and every scene starts at the recorder's time, on a quiet machine and with one busy
# process per core beside it; a scene's first picture reaches the window within one frame of its
# moment on the quiet machine, within three beside the busy processes; a start
# at a scene shows it within half a second, and Page Down, Page Up and Home land on the scenes'
# starts with the whole run's frames.
#
# Usage: scripts/window-timeline-test.sh [BUILD_DIR]   (BUILD_DIR defaults to ./build)
# Needs Xvfb and xdotool.
set -euo pipefail
script_name="window-timeline"
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/xvfb.sh"

build=$(realpath "${1:-build}")
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || fail "$tool is missing"; done

work=$(mktemp -d)
xvfb_pid=""
busy_pids=()
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill -9 "$demo_pid" 2>/dev/null
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"
export SDL_AUDIODRIVER=dummy

# The recorder's run of the keys 6: its fingerprints (without the exit frame and the exit code)
# and its timeline.
(cd "$build" && ./voranthe-frame-hashes 6) | grep -v '^exit ' | sed '$d' >"$work/expected"
(cd "$build" && ./voranthe-record --keys 6 --timeline) 2>"$work/timeline" >/dev/null

# check_run LOG WHAT FRAMES: the log's fingerprints are the recorder's, its scenes start at the
# recorder's times, and each scene's first frame reached the window within FRAMES frames (of
# 14.27 ms) of its moment (when it was replaced before it was shown, the frame that replaced it
# did, counted from the first one's moment).
check_run() {
  local log=$1 what=$2 frames=$3
  grep '^frame' "$log" | cut -f2 >"$work/got"
  cmp -s "$work/got" "$work/expected" ||
    fail "$what: the frame log's fingerprints differ from voranthe-frame-hashes: $(diff "$work/got" "$work/expected" | head -3)"
  # The timeline gives whole milliseconds, the log three decimals.
  awk '$3 != "Driver" { printf "%s\t%d\n", $3, $1 }' "$work/timeline" >"$work/want-scenes"
  awk -F'\t' '$1 == "scene" { printf "%s\t%d\n", $2, int($3) }' "$log" >"$work/got-scenes"
  cmp -s "$work/got-scenes" "$work/want-scenes" ||
    fail "$what: the scenes start elsewhere than in the recorder's timeline: $(diff "$work/got-scenes" "$work/want-scenes" | head -4)"
  awk -F'\t' -v what="$what" -v limit="$(awk -v f="$frames" 'BEGIN { print f * 14.27 }')" '
    BEGIN { held = "" }
    $1 == "scene" { pending[++n] = $3; names[n] = $2; next }
    $1 == "frame" {
      if ($5 == "replaced") { if (held == "") held = $3; next }
      due = held != "" ? held : $3; held = ""
      for (i = done + 1; i <= n; ++i) {
        if (pending[i] > $3) break
        late = $5 - due
        if (late > limit) { printf "%s: %s began %.1f ms late\n", what, names[i], late; bad = 1 }
        if (late > worst) worst = late
        done = i
      }
    }
    END { printf "%s: every scene shown within %.1f ms of its time\n", what, worst; exit bad }
  ' "$log" || fail "$what: a scene was shown more than $frames frame(s) late"
}

# whole_run NAME: the whole demo in the window with the recorder's keys and time of day.
whole_run() {
  local name=$1
  "$build/voranthe" --keys 6 --time 12:00:00.00 --frame-log "$work/$name.log" >"$work/$name.out" 2>"$work/$name.err" &
  demo_pid=$!
  local code=0
  wait "$demo_pid" || code=$?
  demo_pid=""
  [ "$code" -eq 0 ] || fail "$name: exit code $code: $(cat "$work/$name.err")"
}

whole_run quiet
check_run "$work/quiet.log" "quiet" 1

# One busy process per core, started and ended here.
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy_pids+=($!)
done
whole_run loaded
for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
busy_pids=()
# Beside them the window's thread may wait for a core: a picture may come a little later, but the
# scenes keep their times.
check_run "$work/loaded.log" "with $(nproc) busy processes" 3

# A start at a scene: the plasma within half a second of the program's start.
log="$work/seek.log"
start=$(date +%s%N)
"$build/voranthe" --scene PlasmaScene --time 12:00:00.00 --frame-log "$log" >/dev/null 2>"$work/seek.err" &
demo_pid=$!
for _ in $(seq 500); do grep -q '^frame' "$log" 2>/dev/null && break; sleep 0.002; done
shown_ms=$((($(date +%s%N) - start) / 1000000))
grep -q '^frame' "$log" || fail "--scene PlasmaScene showed no frame"
[ "$shown_ms" -le 500 ] || fail "--scene PlasmaScene showed its first frame after $shown_ms ms"
echo "window-timeline: --scene PlasmaScene shown after $shown_ms ms"

# The seek keys: each lands where the log says, on the whole run's frames.
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$demo_pid" 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || fail "no window for --scene PlasmaScene"
# seek_to KEY SCENE: after KEY the log says the seek landed at SCENE's start.
seeks=1
seek_to() {
  local key=$1 scene=$2 at
  at=$(awk -v s="$scene" '$3 == s { print $1; exit }' "$work/timeline")
  xdotool key --window "$window" "$key"
  seeks=$((seeks + 1))
  for _ in $(seq 200); do
    [ "$(grep -c '^seek' "$log")" -ge "$seeks" ] && break
    sleep 0.01
  done
  local landed
  landed=$(grep '^seek' "$log" | sed -n "${seeks}p" | cut -f2 | cut -d. -f1)
  [ "$landed" = "$at" ] || fail "$key landed at ${landed:-nothing}, not at $scene ($at)"
  # A few frames after the landing, as the whole run shows them.
  for _ in $(seq 200); do
    [ "$(awk -F'\t' -v at="$at" '$1 == "frame" && $3 >= at' "$log" | wc -l)" -ge 5 ] && break
    sleep 0.01
  done
}
seek_to Next DotTunnelB
seek_to Prior PlasmaScene
seek_to Home IntroCaptions
kill -TERM "$demo_pid"
wait "$demo_pid" || true
demo_pid=""
grep '^frame' "$log" | cut -f2 | grep -Fxvf "$work/expected" >"$work/strangers" || true
[ ! -s "$work/strangers" ] || fail "frames after the seeks that no whole run shows: $(head -2 "$work/strangers")"
echo "window-timeline: ok ($(grep '^seek' "$log" | awk -F'\t' '{ printf "%s%s ms", sep, $3; sep = ", " }') per seek)"
