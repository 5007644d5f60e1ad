#!/usr/bin/env bash
# Gathers the web page into a folder that holds its files and nothing else: the page's own files
# from web/ minified (esbuild), the program's glue (voranthe.js) minified, the program
# (voranthe.wasm) and the music (voranthe.s3m), each beside its gzip -9 form and, where the brotli
# tool is installed, its Brotli form, for a server that sends them precompressed.
#
# Usage: scripts/make-web-page.sh WEB_SOURCE_FOLDER BUILD_FOLDER OUTPUT_FOLDER   (run by the web build)
set -euo pipefail
src=$1
build=$2
out=$3
command -v esbuild >/dev/null || { echo "make-web-page: esbuild is missing (scripts/build-web.sh installs it)" >&2; exit 1; }

# Built beside the folder and moved into place whole.
next=$out.next
rm -rf "$next"
mkdir -p "$next"
minify() { esbuild "$1" --minify --log-level=warning --outfile="$2"; }
minify "$build/voranthe.js" "$next/voranthe.js"
cp "$build/voranthe.wasm" "$build/voranthe.s3m" "$next/"
minify "$src/voranthe-audio.js" "$next/voranthe-audio.js"
minify "$src/voranthe.css" "$next/voranthe.css"
cp "$src/index.html" "$next/index.html"
# The sizes of the downloads, for the page's progress bars.
size() { stat -c %s "$next/$1"; }
sizes="{ 'voranthe.js': $(size voranthe.js), 'voranthe.wasm': $(size voranthe.wasm), 'voranthe.s3m': $(size voranthe.s3m) }"
grep -q '^ *const downloadSizes = {};  // @sizes$' "$src/voranthe-page.js" ||
  { echo "make-web-page: no line for the sizes in voranthe-page.js" >&2; exit 1; }
sed -e "s|^\( *const downloadSizes = \){};  // @sizes\$|\1$sizes;|" "$src/voranthe-page.js" >"$next/page.tmp.js"
minify "$next/page.tmp.js" "$next/voranthe-page.js"
rm "$next/page.tmp.js"

for file in "$next"/*; do
  gzip -9 -n -k "$file"
  if command -v brotli >/dev/null; then brotli -q 11 -k "$file"; fi
done
rm -rf "$out"
mv "$next" "$out"
