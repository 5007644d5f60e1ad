#!/usr/bin/env bash
# Measures a whole run of the program in its window on a private virtual X display: wall time,
# the CPU of the program's own threads and of the whole process (as % of one core), threads,
# peak resident memory, the emulated frames that never reached the window, and the exit code.
# The sound goes to a PulseAudio null sink where pulseaudio is installed (else SDL's dummy
# output). The program's own threads are all but the OpenGL driver's workers (llvmpipe); the
# figure without the renderer's drawing leaves out, besides, the CPU time the window thread spent
# inside the renderer's calls (uploading, drawing, presenting), which the program's --stats counts.
#
# Usage: scripts/measure-window.sh [BUILD_DIR] [ENV=VALUE...]   (BUILD_DIR defaults to ./build;
# the assignments go to the program's environment, e.g. SDL_RENDER_DRIVER=software)
# Needs Xvfb and xdotool. Takes as long as the demo (about 85 s).
# -e is left out on purpose: each step's failure is caught where it happens and reported by fail.
set -uo pipefail
script_name="measure-window"
. "$(dirname "$0")/lib/common.sh"

build=${1:-build}
shift || true
[ -x "$build/voranthe" ] || { echo "measure-window: no $build/voranthe" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-window: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
pulse_pid=""
run_pid=""
cleanup() {
  [ -n "$run_pid" ] && pkill -9 -P "$run_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
on_fail() {
  [ -s "$work/stderr" ] && { echo "--- voranthe's stderr:" >&2; cat "$work/stderr" >&2; }
  return 0
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A display of our own.
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb "$work"

# The sound: a private PulseAudio with one null sink, else SDL's dummy output.
audio="SDL_AUDIODRIVER=dummy"
sink="dummy"
if start_null_sink "$work"; then
  audio="SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$pulse_socket"
  sink="PulseAudio null sink"
fi

# The run, in a subshell whose `times` gives the CPU of the whole process once it has ended.
start=$(now_ms)
(
  cd "$build" || exit 1
  # shellcheck disable=SC2086
  env $audio "$@" ./voranthe --stats >"$work/stdout" 2>"$work/stderr"
  echo $? >"$work/rc"
  times >"$work/times"
) &
run_pid=$!
pid=""
for _ in $(seq 100); do
  pid=$(pgrep -P "$run_pid" -x voranthe | head -n1)
  [ -n "$pid" ] && break
  sleep 0.05
done
[ -n "$pid" ] || fail "voranthe did not start"

# Each thread's CPU ticks by thread id, its name, and the highest count of threads and of
# resident memory, sampled every tenth of a second; the key 6 once the window is there.
declare -A ticks names
threads=0
hwm_kb=0
typed=""
while kill -0 "$pid" 2>/dev/null; do
  count=0
  for stat in /proc/"$pid"/task/*/stat; do
    { line=$(<"$stat"); } 2>/dev/null || continue
    tid=${line%% *}
    name=${line#*(}
    name=${name%)*}
    rest=${line##*) }
    read -r -a f <<<"$rest"
    ticks[$tid]=$(( f[11] + f[12] ))
    names[$tid]=$name
    count=$((count + 1))
  done
  [ "$count" -gt "$threads" ] && threads=$count
  hwm=$(awk '/^VmHWM:/ {print $2}' /proc/"$pid"/status 2>/dev/null)
  [ -n "$hwm" ] && [ "$hwm" -gt "$hwm_kb" ] && hwm_kb=$hwm
  if [ -z "$typed" ]; then
    window=$(xdotool search --name '^VORANTHE$' 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
      xdotool mousemove --window "$window" 20 20 key 6 2>/dev/null && typed=yes
    fi
  fi
  sleep 0.1
done
wait "$run_pid"
run_pid=""
end=$(now_ms)
[ -s "$work/rc" ] || fail "the run left no exit code"
[ -n "$typed" ] || fail "the window never appeared"

hz=$(getconf CLK_TCK)
wall_ms=$((end - start))
own=0
driver=0
for tid in "${!ticks[@]}"; do
  case ${names[$tid]} in
    llvmpipe-*|lp:*|glthread*|gallium*) driver=$((driver + ticks[$tid])) ;;
    *) own=$((own + ticks[$tid])) ;;
  esac
done
# The whole process from the subshell's children's times: "0m1.234s 0m0.567s" on line 2.
read -r cu cs < <(sed -n 2p "$work/times")
seconds() { awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); print a[1] * 60 + a[2] }'; }
whole=$(awk -v u="$(seconds "$cu")" -v s="$(seconds "$cs")" 'BEGIN { print u + s }')

percent() { awk -v cpu="$1" -v wall="$wall_ms" 'BEGIN { printf "%.1f", cpu * 100000 / wall }'; }
stats=$(grep '^voranthe: ' "$work/stderr" | sed 's/^voranthe: //')
displayed=$(sed -n 's/.*frames displayed \([0-9]*\).*/\1/p' <<<"$stats")
lost=$(sed -n 's/.*never presented \([0-9]*\).*/\1/p' <<<"$stats")
first=$(sed -n 's/.*first picture \([0-9]*\) ms.*/\1/p' <<<"$stats")
renderer=$(sed -n 's/.*; renderer \([^,]*\), its calls.*/\1/p' <<<"$stats")
drawing=$(sed -n 's/.*its calls on the window thread \([0-9.]*\) s.*/\1/p' <<<"$stats")
own_s=$(awk -v t="$own" -v hz="$hz" 'BEGIN { print t / hz }')

printf 'sound                %s\n' "$sink"
printf 'wall time            %.1f s\n' "$(awk -v w="$wall_ms" 'BEGIN { print w / 1000 }')"
printf 'renderer             %s\n' "${renderer:-?}"
printf 'own threads CPU      %s %% of one core\n' "$(percent "$own_s")"
if [ -n "$drawing" ]; then
  printf "  the renderer's drawing excluded  %s %% of one core (its calls: %s %%)\n" \
    "$(percent "$(awk -v o="$own_s" -v d="$drawing" 'BEGIN { print o - d }')")" "$(percent "$drawing")"
else
  printf "  the renderer's drawing excluded  ?\n"
fi
printf 'driver threads CPU   %s %% of one core\n' "$(percent "$(awk -v t="$driver" -v hz="$hz" 'BEGIN { print t / hz }')")"
printf 'whole process CPU    %s %% of one core\n' "$(percent "$whole")"
printf 'threads              %s\n' "$threads"
printf 'peak RSS             %d MB\n' "$((hwm_kb / 1024))"
printf 'frames displayed     %s\n' "${displayed:-?}"
printf 'never presented      %s\n' "${lost:-?}"
printf 'first picture        %s ms\n' "${first:-?}"
printf 'exit code            %s\n' "$(cat "$work/rc")"
if [ -n "${MEASURE_VERBOSE:-}" ]; then
  for tid in "${!ticks[@]}"; do printf '  %-16s %6.2f s\n' "${names[$tid]}" "$(awk -v t="${ticks[$tid]}" -v hz="$hz" 'BEGIN { print t / hz }')"; done | sort -k2 -rn
  cat "$work/stderr"
  echo "--- standard output:"
  cat "$work/stdout"
fi
