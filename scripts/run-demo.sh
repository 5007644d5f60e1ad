#!/usr/bin/env bash
# Installs what is missing, builds VORANTHE and runs it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe
cd build
exec ./voranthe
