#!/usr/bin/env bash
# Builds the web page of VORANTHE into build-web/page/, a folder that holds only the page's files:
# index.html, its scripts and style, voranthe.js and voranthe.wasm, and the music module, each
# minified where it is text and beside its precompressed forms (scripts/make-web-page.sh). Installs what is missing first (emscripten and, once, the
# source of libopenmpt from Debian), and builds libopenmpt for WebAssembly once into a cache outside
# the clone, keyed by the versions of both, so that every clone on the machine reuses it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

script_name="build-web"
. scripts/lib/common.sh

# The native build's dependencies and the compiler for the web (emscripten).
scripts/install-deps.sh
# The minifier of the page's files (scripts/make-web-page.sh).
command -v esbuild >/dev/null || as_root apt-get install -y -qq --no-install-recommends esbuild
# Debian's emscripten runs its JavaScript steps with the Node modules that Debian packages (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The wasm libraries are built from source into the cache below; emscripten's own cache stays frozen.
emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')

jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cache=${XDG_CACHE_HOME:-$HOME/.cache}/voranthe-web
mkdir -p "$cache"

# libopenmpt for WebAssembly, built from Debian's source once per version of it and of emscripten and
# per recipe (the folder's last part: change it whenever the flags or the patch below change, so that
# no cache of an earlier recipe is taken): the library alone, without its optional decoders, player,
# examples, tests and documentation; for size, and with exceptions, as our code has them: the
# library's own try/catch turns a bad module into an error code, which only works when both sides
# are compiled to catch them. Its loaders are cut to the two formats that the sound kit plays (S3M
# and MOD): any other file fails to load here and is refused by the kit's format check natively, so
# the kit says "Invalid module file" either way; the packed containers stay.
recipe=kit-oz-exceptions-1
openmpt=""
for dir in "$cache"/libopenmpt-*-emscripten-"$emver"-"$recipe"; do
  [ -f "$dir/lib/libopenmpt.a" ] && openmpt=$dir
done
if [ -z "$openmpt" ]; then
  have_deb_src || add_deb_src
  work=$(mktemp -d "$cache/build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq --download-only libopenmpt >/dev/null 2>&1) ||
    { echo "build-web: apt-get source libopenmpt failed" >&2; exit 1; }
  tarball=$(ls "$work"/libopenmpt_*.orig.tar.* | head -n1)
  version=$(basename "$tarball" | sed -e 's/^libopenmpt_//' -e 's/\.orig\.tar\..*//')
  openmpt=$cache/libopenmpt-$version-emscripten-$emver-$recipe
  echo "build-web: building libopenmpt $version for WebAssembly (once, into $openmpt)" >&2
  mkdir "$work/src"
  tar -xf "$tarball" -C "$work/src" --strip-components=1
  # The table of module loaders keeps S3M and MOD; the loaders left out are then never linked.
  loaders=$work/src/soundlib/Sndfile.cpp
  grep -q 'MPT_DECLARE_FORMAT(S3M),' "$loaders" && grep -q 'MPT_DECLARE_FORMAT(MOD),' "$loaders" ||
    { echo "build-web: libopenmpt's table of loaders is not as expected" >&2; exit 1; }
  sed -i -E '/^\s*MPT_DECLARE_FORMAT\((S3M|MOD)\),/b; /^\s*MPT_DECLARE_FORMAT\([A-Za-z0-9_]+\),/d' "$loaders"
  flags="-Oz -fexceptions"
  (cd "$work/src" &&
   emconfigure ./configure --host=wasm32 --prefix="$openmpt" \
     --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
     --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
     --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
     --without-sndfile --without-flac CXXFLAGS="$flags" CFLAGS="$flags" >"$work/configure.log" 2>&1 ||
     { cat "$work/configure.log" >&2; exit 1; }
   emmake make -j"$jobs" >"$work/make.log" 2>&1 || { tail -50 "$work/make.log" >&2; exit 1; }
   emmake make install DESTDIR="$work/staged" >"$work/install.log" 2>&1 ||
     { tail -50 "$work/install.log" >&2; exit 1; })
  # Moved into place whole, so that an interrupted build leaves no half library behind.
  mv "$work/staged$openmpt" "$openmpt"
  rm -rf "$work"
  trap - EXIT
fi

# The build-time tools (pictures, font, music) run natively: they come from the native build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe-compose voranthe-embed voranthe-fontconv voranthe-picturegen

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORANTHE_WERROR="${VORANTHE_WERROR:-OFF}" \
  -DVORANTHE_NATIVE_BUILD="$root/build" -DVORANTHE_OPENMPT_PREFIX="$openmpt" >/dev/null
cmake --build build-web
echo "build-web: the page is in build-web/page/ (scripts/serve-web.sh serves it)"
