#!/usr/bin/env bash
# Installs what is missing, builds VORANTHE and runs every test: the suite, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the demo in a real window under Xvfb (its
# keys and signals, and its timeline against the recorder's, quiet and beside busy processes),
# the web page in headless Chromium, the Debian package installed and removed, and the Windows
# zip under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# Everything is built: the tests and the recorder with its video export too.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORANTHE_WERROR=ON -DBUILD_TESTING=ON -DVORANTHE_VIDEO=ON >/dev/null
cmake --build build
(cd build && ctest --output-on-failure -j "$jobs")
# The run command's standard output carries the program's output alone, not the build's lines.
demo_out=$(scripts/run-demo.sh --version 2>/dev/null)
[ "$demo_out" = "$(build/voranthe --version)" ] || { echo "run-demo.sh wrote more than the program: $demo_out" >&2; exit 1; }

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORANTHE_SANITIZE=ON -DVORANTHE_WERROR=ON \
  -DBUILD_TESTING=ON -DVORANTHE_VIDEO=ON >/dev/null
cmake --build build-sanitize
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs")

scripts/xvfb-smoke.sh build/xvfb-smoke.png build
# The window's timeline against the recorder's, on a quiet machine and beside busy processes.
scripts/window-timeline-test.sh build

# The web page: built with emscripten, then tested in headless Chromium against the native build.
VORANTHE_WERROR=ON scripts/build-web.sh
node tests/web/browser_test.mjs --web build-web --native build

# The Debian package, installed and removed again (as root; skipped otherwise).
scripts/deb-test.sh build

# The Windows zip: cross-built with MinGW-w64, then tested under Wine (skipped without Wine).
scripts/windows-tests.sh
echo "all tests passed"
