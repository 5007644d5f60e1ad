#!/usr/bin/env bash
# The Windows part of the test command: builds the Windows zip (scripts/build-windows.sh) and
# tests it under Wine against the native build in build/ (tests/windows/wine_test.sh). Where Wine
# cannot be installed, it says "windows tests: SKIPPED" and why, and succeeds. The zip's
# recorder has --video (FFmpeg and its encoders built once into the cache), and its videos are
# tested too; with VORANTHE_WINDOWS_VIDEO=0 the zip without them (scripts/build-windows.sh
# --no-video) is built and tested instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v wine >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
    echo "windows tests: SKIPPED (Wine is not installed, and installing it needs root or sudo)"
    exit 0
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends wine wine64; } \
       >/tmp/voranthe-wine-install.log 2>&1; then
    echo "windows tests: SKIPPED (Wine cannot be installed: $(tail -n1 /tmp/voranthe-wine-install.log))"
    exit 0
  fi
fi

# The native programs that the Windows ones are compared with (already built by the test command).
[ -x build/voranthe-record ] && [ -x build/voranthe ] || cmake --build build
export VORANTHE_WINDOWS_VIDEO=${VORANTHE_WINDOWS_VIDEO:-1}
if [ "$VORANTHE_WINDOWS_VIDEO" = 1 ]; then
  VORANTHE_WERROR=ON scripts/build-windows.sh --video
  zip=$(ls -t build-windows/voranthe-*-windows-x64.zip | head -n1)
else
  VORANTHE_WERROR=ON scripts/build-windows.sh --no-video
  zip=$(ls -t build-windows-plain/voranthe-*-windows-x64.zip | head -n1)
fi
tests/windows/wine_test.sh "$zip" build
