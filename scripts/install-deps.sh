#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VORANTHE need, if any are missing.
set -euo pipefail
script_name="install-deps"
. "$(dirname "$0")/lib/common.sh"
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libpng-dev libopenmpt-dev unifont
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils imagemagick pulseaudio sox xmp libxmp-dev python3 python3-pil
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg vpx-tools mediainfo
  emscripten nodejs chromium
  zlib1g-dev dpkg-dev file desktop-file-utils appstream mandoc man-db lintian
)
missing=()
for p in "${packages[@]}"; do
  package_installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
