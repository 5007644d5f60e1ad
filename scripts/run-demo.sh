#!/usr/bin/env bash
# Installs what is missing, builds VORANTHE and runs it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
# Standard output carries only the program's final screen: the build's lines go to standard error.
scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe >&2
cd build
exec ./voranthe "$@"
