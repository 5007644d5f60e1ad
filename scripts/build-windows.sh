#!/usr/bin/env bash
# Builds the Windows version of VORANTHE with MinGW-w64 into build-windows/ and packs
# build-windows/voranthe-VERSION-windows-x64.zip: voranthe.exe, voranthe-record.exe (both linked
# statically, so they need nothing outside the zip), voranthe.s3m, README.txt and LICENSE.txt.
# Installs what is missing first (MinGW-w64, Wine, the source packages through a deb-src entry)
# and builds the libraries once from Debian's sources into a cache outside the clone, one folder
# per library, its version and the toolchain's, so that every clone on the machine reuses them.
#
# Usage: scripts/build-windows.sh [--video]
#   --video  would also build FFmpeg's libraries and their encoders for the recorder's --video;
#            not done yet (the recorder for Windows is built without --video), so it stops with 2
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
script_name="build-windows"
. scripts/lib/common.sh

video=0
for arg in "$@"; do
  case $arg in
    --video) video=1 ;;
    *) echo "usage: scripts/build-windows.sh [--video]" >&2; exit 2 ;;
  esac
done
if [ "$video" = 1 ]; then
  echo "build-windows: --video is not available yet: FFmpeg and its encoders (x264, libvpx, Opus) are not built for Windows" >&2
  exit 2
fi

# The native build's dependencies (its build-time tools make the assets), then the cross
# compilers, MinGW's zlib, Wine for the tests and the packing tools.
scripts/install-deps.sh
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 zip unzip dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  package_installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# The toolchain's version names the cache's folders: the compiler's package and MinGW-w64's.
tcver="gcc$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix | sed -e 's/[^0-9A-Za-z.]/_/g')"
tcver="$tcver-mingw$(dpkg-query -W -f='${Version}' mingw-w64-common | sed -e 's/[^0-9A-Za-z.]/_/g')"
jobs=$(nproc)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/voranthe-windows
mkdir -p "$cache"

# The versions of a source package that apt knows, newest first, e.g. "2.26.5+dfsg-1".
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}

# build_library NAME SOURCE-PACKAGE BUILD-FUNCTION: the library's install prefix in the cache,
# on standard output; built first when missing. BUILD-FUNCTION runs in the unpacked source
# (Debian's patches applied) with $prefix set, and installs there. An interrupted build leaves
# no half library behind: it is installed beside and moved into place whole.
build_library() {
  local name=$1 package=$2 builder=$3 version dir work src
  have_deb_src || add_deb_src
  local versions
  versions=$(source_versions "$package")
  [ -n "$versions" ] || fail "no source package $package"
  # The folder is named after the upstream version (without epoch and Debian revision).
  version=$(head -n1 <<<"$versions" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//')
  dir=$cache/$name-$version-$tcver
  if [ ! -f "$dir/.complete" ]; then
    echo "build-windows: building $name $version for Windows (once, into $dir)" >&2
    work=$(mktemp -d "$cache/build.XXXXXX")
    # A mirror may lack the newest revision that its index names: the next one will do.
    local v fetched=""
    for v in $versions; do
      if (cd "$work" && apt-get source -qq "$package=$v" >"$work/source.log" 2>&1); then fetched=$v; break; fi
      find "$work" -mindepth 1 -maxdepth 1 ! -name source.log -exec rm -rf {} +
    done
    [ -n "$fetched" ] || { cat "$work/source.log" >&2; rm -rf "$work"; exit 1; }
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
    (cd "$src" && prefix="$work/staged" "$builder" >"$work/build.log" 2>&1) ||
      { tail -60 "$work/build.log" >&2; rm -rf "$work"; exit 1; }
    # Every .pc file names its final prefix, not the staging folder.
    find "$work/staged" -name '*.pc' -exec sed -i "s|$work/staged|$dir|g" {} +
    echo "$package $fetched" >"$work/staged/.complete"
    rm -rf "$dir"
    mv "$work/staged" "$dir"
    rm -rf "$work"
  fi
  echo "$dir"
}

# The libraries' own CMake builds, with the toolchain file of the programs.
cmake_library() {
  cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build build-mingw -j "$jobs"
  cmake --install build-mingw
}

build_sdl2() {
  cmake_library -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_libpng() {
  cmake_library -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include
}

# libopenmpt alone, without its optional decoders, player, examples, tests and documentation.
build_openmpt() {
  PKG_CONFIG_LIBDIR=/usr/$triple/lib/pkgconfig ./configure --host=$triple --prefix="$prefix" \
    CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-gcc-ar-posix RANLIB=$triple-gcc-ranlib-posix \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac CXXFLAGS="-O2" CFLAGS="-O2"
  make -j"$jobs"
  make install
}

sdl2=$(build_library sdl2 libsdl2 build_sdl2)
libpng=$(build_library libpng libpng1.6 build_libpng)
openmpt=$(build_library libopenmpt libopenmpt build_openmpt)
prefixes="$sdl2;$libpng;$openmpt"

# The build-time tools (pictures, font, music) run natively: they come from the native build,
# which also composes the module that goes into the zip.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe-compose voranthe-embed voranthe-fontconv voranthe-picturegen music

export PKG_CONFIG_LIBDIR="$sdl2/lib/pkgconfig:$libpng/lib/pkgconfig:$openmpt/lib/pkgconfig:/usr/$triple/lib/pkgconfig"
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DVORANTHE_WERROR="${VORANTHE_WERROR:-OFF}" -DVORANTHE_WINDOWS_PREFIXES="$prefixes" \
  -DVORANTHE_NATIVE_BUILD="$root/build" >/dev/null
cmake --build build-windows --target voranthe voranthe-record

# The zip: the programs stripped, the module, and the texts in Windows line endings.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name=voranthe-$version-windows-x64
stage=build-windows/$name
rm -rf "$stage" "build-windows/$name.zip"
mkdir -p "$stage"
for exe in voranthe voranthe-record; do
  $triple-strip -o "$stage/$exe.exe" "build-windows/$exe.exe"
done
cp build/voranthe.s3m "$stage/"
sed -e 's/$/\r/' dist/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd "$stage" && zip -q -X -9 "../$name.zip" voranthe.exe voranthe-record.exe voranthe.s3m README.txt LICENSE.txt)
echo "build-windows: build-windows/$name.zip"
