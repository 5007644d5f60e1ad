#!/usr/bin/env bash
# Builds the web page of VORANTHE into build-web/: index.html, its script and style, voranthe.js and
# voranthe.wasm, and the music module. Installs what is missing first (emscripten and, once, the
# source of libopenmpt from Debian), and builds libopenmpt for WebAssembly once into a cache outside
# the clone, keyed by the versions of both, so that every clone on the machine reuses it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# The native build's dependencies, then the compiler for the web.
scripts/install-deps.sh
need=()
for p in emscripten dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "build-web: installing ${need[*]}" >&2
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# Debian's emscripten runs its JavaScript steps with the Node modules that Debian packages (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The wasm libraries are built from source into the cache below; emscripten's own cache stays frozen.
emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')

jobs=$(nproc)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/voranthe-web
openmpt_version=0.6.9
openmpt=$cache/libopenmpt-$openmpt_version-emscripten-$emver
mkdir -p "$cache"

# apt-get source needs a deb-src entry: one beside each deb entry of the system's sources.
have_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_deb_src() {
  local list=/etc/apt/sources.list.d/voranthe-deb-src.sources
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' >"$tmp.list" || true
    [ -s "$tmp.list" ] && $sudo cp "$tmp.list" /etc/apt/sources.list.d/voranthe-deb-src.list
    rm -f "$tmp.list"
  fi
  if [ -s "$tmp" ]; then $sudo cp "$tmp" "$list"; $sudo chmod 644 "$list"; fi
  rm -f "$tmp"
  $sudo apt-get update -qq
}

# libopenmpt for WebAssembly: the library alone, without its optional decoders and programs.
if [ ! -f "$openmpt/lib/libopenmpt.a" ]; then
  have_deb_src || add_deb_src
  work=$(mktemp -d "$cache/build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  echo "build-web: building libopenmpt $openmpt_version for WebAssembly (once, into $openmpt)" >&2
  (cd "$work" && apt-get source -qq --download-only libopenmpt >/dev/null 2>&1)
  tarball=$(ls "$work"/libopenmpt_*.orig.tar.* | head -n1)
  case $tarball in *"_$openmpt_version"*) ;; *)
    echo "build-web: Debian's source of libopenmpt is not $openmpt_version: $tarball" >&2; exit 1 ;;
  esac
  mkdir "$work/src"
  tar -xf "$tarball" -C "$work/src" --strip-components=1
  (cd "$work/src" &&
   emconfigure ./configure --host=wasm32 --prefix="$openmpt" \
     --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
     --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
     --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
     --without-sndfile --without-flac CXXFLAGS="-O2" CFLAGS="-O2" >"$work/configure.log" 2>&1 ||
     { cat "$work/configure.log" >&2; exit 1; }
   emmake make -j"$jobs" >"$work/make.log" 2>&1 || { tail -50 "$work/make.log" >&2; exit 1; }
   emmake make install >"$work/install.log" 2>&1 || { tail -50 "$work/install.log" >&2; exit 1; })
  rm -rf "$work"
  trap - EXIT
fi

# The build-time tools (pictures, font, music) run natively: they come from the native build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe-compose voranthe-embed voranthe-fontconv voranthe-picturegen

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORANTHE_NATIVE_BUILD="$root/build" -DVORANTHE_OPENMPT_PREFIX="$openmpt" >/dev/null
cmake --build build-web
echo "build-web: the page is in build-web/ (scripts/serve-web.sh serves it)"
