#!/usr/bin/env bash
# The Windows zip's tests under Wine: the zip unpacked into an empty folder (so that a file missing
# from it fails them), the recorder's captures equal to the native recorder's byte for byte, its
# videos when it has --video (checked with the native ffprobe and ffmpeg), the whole demo in its
# window on a virtual X display, and the command line's answers and exit codes. Prints "windows
# tests: SKIPPED" and why where Wine or Xvfb is missing. With VORANTHE_WINDOWS_VIDEO=1 (as
# scripts/windows-tests.sh sets it by default) a recorder without --video fails them.
#
# Usage: tests/windows/wine_test.sh ZIP NATIVE_BUILD   (e.g. build-windows/voranthe-1.0.0-windows-x64.zip build)
set -uo pipefail
zip=$(realpath "$1")
native=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

for tool in wine Xvfb unzip; do
  command -v "$tool" >/dev/null || { echo "windows tests: SKIPPED ($tool is not installed)"; exit 0; }
done

work=$(mktemp -d)
xvfb_pid="" pulse_pid=""
cleanup() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "windows tests: FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "windows tests: ok: $*"; }

# A virtual display, and a PulseAudio null sink for the sound where there is PulseAudio, before
# Wine's first program: its desktop process takes the display it finds then.
. "$here/../../scripts/lib/xvfb.sh"
start_xvfb "$work"
if start_null_sink "$work"; then
  export PULSE_SERVER=unix:$pulse_socket
fi


# A Wine prefix of our own, quiet, that offers to install nothing (Mono, Gecko).
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The console streams are text on Windows: their lines end in CR LF.
nocr() { tr -d '\r'; }

# The zip's folder, and the captures' names, are not ASCII: the programs take UTF-8 paths.
unpacked="$work/zïp ☃"
mkdir "$unpacked"
unzip -q "$zip" -d "$unpacked" || { echo "windows tests: FAIL: cannot unpack $zip" >&2; exit 1; }
exe=$unpacked/voranthe.exe
rec=$unpacked/voranthe-record.exe
wineboot -i >/dev/null 2>&1

# The recorder's captures: frames, their table, text, audio, timeline and standard output. Each
# runs in an empty folder, so the Windows recorder finds the module beside itself. The last run
# also takes a span (--from, --to).
runs=("--keys 6" "--keys 1332" "--keys 5111" "--keys 1332 --from ShadedCube --to 27")
for i in "${!runs[@]}"; do
  read -r -a options <<<"${runs[$i]}"
  for side in native windows; do
    d=$work/$side-$i
    mkdir -p "$d/cwd"
    if [ "$side" = native ]; then
      cp "$native/voranthe.s3m" "$d/cwd/"
      (cd "$d/cwd" && "$native/voranthe-record" "${options[@]}" --frames "../främes ☃" --text "../tëxt ☃.jsonl" \
         --audio ../audio.wav --timeline >../stdout 2>../timeline.txt)
      echo $? >"$d/rc"
    else
      (cd "$d/cwd" && wine "$rec" "${options[@]}" --frames "../främes ☃" --text "../tëxt ☃.jsonl" \
         --audio ../audio.wav --timeline 2>&1 >../stdout.crlf | nocr >../timeline.txt)
      echo $? >"$d/rc"
      nocr <"$d/stdout.crlf" >"$d/stdout" && rm "$d/stdout.crlf"
    fi
    rmdir "$d/cwd" 2>/dev/null || rm -rf "$d/cwd"
  done
  n=$(find "$work/native-$i/främes ☃" -name '*.png' | wc -l)
  if [ "$n" -gt 0 ] && diff -r "$work/native-$i" "$work/windows-$i" >"$work/diff-$i"; then
    ok "voranthe-record.exe ${runs[$i]} gives the native captures ($n frames, text, audio, timeline)"
  else
    fail "voranthe-record.exe ${runs[$i]} differs from the native recorder: $(head -c 600 "$work/diff-$i")"
  fi
done

# expect NAME WANT-RC GOT-RC: one exit code checked.
expect() {
  if [ "$2" = "$3" ]; then ok "$1 (exit $3)"; else fail "$1: exit $3, expected $2"; fi
}

# The command line: --help and --version as the native programs answer, a mistake with exit 2.
for program in voranthe voranthe-record; do
  for option in --help --version; do
    out=$(wine "$unpacked/$program.exe" "$option" 2>/dev/null | nocr)
    rc=$?
    want=$("$native/$program" "$option")
    [ "$out" = "$want" ] || fail "$program.exe $option: $(head -c 300 <<<"$out")"
    expect "$program.exe $option" 0 "$rc"
  done
  err=$(wine "$unpacked/$program.exe" --no-such-option 2>&1 >/dev/null | nocr)
  expect "$program.exe --no-such-option" 2 $?
  grep -q "unknown option --no-such-option" <<<"$err" || fail "$program.exe --no-such-option said: $err"
done
# Whether the zip's recorder writes video (scripts/build-windows.sh without --no-video): one without FFmpeg's
# libraries refuses a video option, as any other, in one line that says so.
err=$(cd "$work" && wine "$rec" --fps 60 2>&1 >/dev/null | nocr)
video=1
grep -q "no video" <<<"$err" && video=0
[ "${VORANTHE_WINDOWS_VIDEO:-0}" = 1 ] && [ "$video" = 0 ] && fail "voranthe-record.exe has no --video: $err"
if [ "$video" = 0 ]; then
  # The video and its options: one line each, exit 2.
  for option in "--video out.mp4" "--fps 60" "--chroma 444" "--preset web" "--video-size 1920x1080"; do
    read -r -a words <<<"$option"
    err=$(cd "$work" && wine "$rec" "${words[@]}" 2>&1 >/dev/null | nocr)
    expect "voranthe-record.exe $option" 2 $?
    [ "$(wc -l <<<"$err")" = 1 ] && grep -q -- "${words[0]}: .*no video" <<<"$err" ||
      fail "voranthe-record.exe $option said: $err"
  done
  [ -e "$work/out.mp4" ] && fail "voranthe-record.exe --video left out.mp4 behind"
else
  # A span of two seconds (the cube scene begins in it, so the chapters hold two scenes) in each
  # container, at a small size but for the default MP4, into a file whose name is not ASCII. Each
  # has its codecs, the native recorder's number of frames (the same clock) and the span's
  # length; the lossless one decodes to the native recorder's frames and sound exactly.
  span=(--keys 6 --from 21 --to 23)
  mkdir -p "$work/video/native" "$work/video/windows"
  cp "$native/voranthe.s3m" "$work/video/native/"
  (cd "$work/video/native" && "$native/voranthe-record" "${span[@]}" --video lossless.mkv --lossless \
     --video-size 640x480 2>"$work/video/native.err")
  expect "voranthe-record ${span[*]} --video lossless.mkv --lossless --video-size 640x480 (native)" 0 $?
  # probe FILE: its video's codec, its sound's and the video's number of frames, e.g. "ffv1 flac 141".
  probe() {
    local v a
    v=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=codec_name,nb_read_frames \
          -of csv=p=0 "$1")
    a=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$1")
    echo "${v%%,*} $a ${v#*,}"
  }
  # decoded FILE: every decoded frame's checksum (pictures as RGB, sound as 16-bit), with its time.
  decoded() { ffmpeg -v error -i "$1" -map 0:v -map 0:a -pix_fmt rgb24 -f framemd5 - | grep -v '^#'; }
  frames=$(probe "$work/video/native/lossless.mkv" | awk '{ print $NF }')
  decoded "$work/video/native/lossless.mkv" >"$work/video/native.framemd5"
  [ "${frames:-0}" -gt 100 ] && [ "$(wc -l <"$work/video/native.framemd5")" -gt "$frames" ] ||
    fail "the native lossless video has ${frames:-no} frames: $(head -c 300 "$work/video/native.err")"
  cases=("ffv1 flac|lossless.mkv|--lossless --video-size 640x480"
         "h264 aac|default.mp4|"
         "h264 flac|h264.mkv|--video-size 640x480"
         "vp9 opus|vp9.webm|--video-size 640x480 --chroma 444")
  for entry in "${cases[@]}"; do
    IFS='|' read -r codecs name options <<<"$entry"
    read -r -a words <<<"$options"
    file="vïdeo ☃ $name"
    err=$(cd "$work/video/windows" && cp "$unpacked/voranthe.s3m" . &&
            wine "$rec" "${span[@]}" --video "$file" "${words[@]}" 2>&1 >/dev/null | nocr)
    rc=$?
    what="voranthe-record.exe ${span[*]} --video $name${options:+ $options}"
    if [ "$rc" != 0 ] || [ ! -s "$work/video/windows/$file" ]; then
      fail "$what: exit $rc, $(head -c 300 <<<"$err")"
      continue
    fi
    got=$(probe "$work/video/windows/$file")
    seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/video/windows/$file")
    if [ "$got" != "$codecs $frames" ] || ! awk -v d="$seconds" 'BEGIN { exit !(d >= 1.95 && d <= 2.1) }'; then
      fail "$what: streams and frames \"$got\" (expected \"$codecs $frames\"), $seconds s (expected 2)"
    elif [ "$name" != lossless.mkv ]; then
      ok "$what: $got frames, $seconds s"
    elif decoded "$work/video/windows/$file" | cmp -s "$work/video/native.framemd5" -; then
      ok "$what: $got frames, $seconds s, decoded as the native recorder's"
    else
      fail "$what: its decoded frames or sound differ from the native recorder's"
    fi
  done
fi

# A missing module: the recorder alone in a folder, and the window program given a file that is not there.
mkdir "$work/alone"
cp "$rec" "$work/alone/"
out=$(cd "$work/alone" && wine ./voranthe-record.exe 2>/dev/null | nocr)
expect "voranthe-record.exe without its module" 1 $?
grep -q "Looked for voranthe.s3m in the current directory" <<<"$out" || fail "without its module, the recorder said: $out"

# The window program, on the virtual display.
out=$(cd "$work" && wine "$exe" --module not-here.s3m --keys 6 2>/dev/null | nocr)
expect "voranthe.exe --module not-here.s3m" 1 $?
grep -q "Looked for not-here.s3m" <<<"$out" || fail "voranthe.exe with a missing module said: $out"

mkdir "$work/run"
start=$(date +%s)
out=$(cd "$work/run" && timeout 300 wine "$exe" --keys 6 2>"$work/window.err" | nocr)
rc=$?
expect "voranthe.exe --keys 6 plays the whole demo in $(($(date +%s) - start)) s" 0 "$rc"
grep -q "THANK YOU FOR WATCHING THE VORANTHE" <<<"$out" ||
  fail "voranthe.exe --keys 6 wrote no farewell: $(head -c 300 <<<"$out") $(tail -c 300 "$work/window.err")"

# A start at a scene and at a moment, with a time of day and a frame log: the rest of the demo
# to its end.
for start in "--scene GuruMeditationScene" "--at 80"; do
  read -r -a words <<<"$start"
  rm -f "$work/run/frame lög.tsv"
  out=$(cd "$work/run" && timeout 300 wine "$exe" --keys 6 "${words[@]}" --time 12:34:56.78 \
          --frame-log "frame lög.tsv" 2>"$work/window.err" | nocr)
  expect "voranthe.exe --keys 6 $start --time 12:34:56.78 --frame-log FILE" 0 $?
  grep -q "THANK YOU FOR WATCHING THE VORANTHE" <<<"$out" ||
    fail "voranthe.exe $start wrote no farewell: $(head -c 300 <<<"$out") $(tail -c 300 "$work/window.err")"
  log="$work/run/frame lög.tsv"
  # Its frames and the scenes that start, in lines that end in LF alone.
  if [ ! -s "$log" ] || ! grep -q $'^frame\t' "$log" || ! grep -q $'^scene\t' "$log" || grep -q $'\r' "$log"; then
    fail "voranthe.exe $start --frame-log: $(head -c 300 "$log" 2>/dev/null)"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "windows tests: $failures failed" >&2
  exit 1
fi
echo "windows tests: passed"
