#!/usr/bin/env bash
# Builds the Windows version of VORANTHE with MinGW-w64 into build-windows/ and packs
# build-windows/voranthe-VERSION-windows-x64.zip: voranthe.exe, voranthe-record.exe (both linked
# statically, so they need nothing outside the zip), voranthe.s3m, README.txt and LICENSE.txt.
# Installs what is missing first (MinGW-w64, Wine, the source packages through a deb-src entry)
# and builds the libraries once from Debian's sources into a cache outside the clone, one folder
# per library, its version and the toolchain's, so that every clone on the machine reuses them.
#
# Usage: scripts/build-windows.sh [--video | --no-video]
#   --video     (the default) also builds x264, libvpx, Opus and FFmpeg's libraries (only what the
#               recorder uses) into the cache, and the recorder with its --video
#   --no-video  the recorder without --video (it says so with exit code 2), into
#               build-windows-plain/ (its zip there too), without the video libraries
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
script_name="build-windows"
. scripts/lib/common.sh

video=1
for arg in "$@"; do
  case $arg in
    --video) video=1 ;;
    --no-video) video=0 ;;
    *) echo "usage: scripts/build-windows.sh [--video | --no-video]" >&2; exit 2 ;;
  esac
done
# Each kind of build in its own folder, so that switching between them leaves no stale configuration.
out=build-windows
[ "$video" = 1 ] || out=build-windows-plain

# The native build's dependencies (its build-time tools make the assets), then the cross
# compilers, MinGW's zlib, Wine for the tests and the packing tools.
scripts/install-deps.sh
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 zip unzip dpkg-dev)
# The video libraries' assembly code (x264, libvpx, FFmpeg).
[ "$video" = 1 ] && packages+=(nasm)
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

# build_library NAME SOURCE-PACKAGE BUILD-FUNCTION [DEPENDENCIES]: the library's install prefix
# in the cache, on standard output; built first when missing, or when it was built against other
# DEPENDENCIES (the cache folders of the libraries it is compiled against). BUILD-FUNCTION runs
# in the unpacked source (Debian's patches applied) with $prefix set, and installs there. An
# interrupted build leaves no half library behind: it is installed beside and moved into place
# whole. Says how long each build took.
build_library() {
  local name=$1 package=$2 builder=$3 deps=${4:-} version dir work src started
  have_deb_src || add_deb_src
  local versions
  versions=$(source_versions "$package")
  [ -n "$versions" ] || fail "no source package $package"
  # The folder is named after the upstream version (without epoch and Debian revision).
  version=$(head -n1 <<<"$versions" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//')
  dir=$cache/$name-$version-$tcver
  if [ ! -f "$dir/.complete" ] || [ "$(cat "$dir/.dependencies" 2>/dev/null)" != "$deps" ]; then
    echo "build-windows: building $name $version for Windows (once, into $dir)" >&2
    started=$SECONDS
    work=$(mktemp -d "$cache/build.XXXXXX")
    # A mirror may lack the newest revision that its index names: the next one will do.
    local v fetched=""
    for v in $versions; do
      if (cd "$work" && apt-get source -qq "$package=$v" >"$work/source.log" 2>&1); then fetched=$v; break; fi
      find "$work" -mindepth 1 -maxdepth 1 ! -name source.log -exec rm -rf {} +
    done
    [ -n "$fetched" ] || { cat "$work/source.log" >&2; rm -rf "$work"; exit 1; }
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
    # In the background, so that its first failing command ends it (set -e holds there).
    (cd "$src" && prefix="$work/staged" "$builder" >"$work/build.log" 2>&1) &
    wait $! || { tail -60 "$work/build.log" >&2; rm -rf "$work"; exit 1; }
    # Every .pc file names its final prefix, not the staging folder.
    find "$work/staged" -name '*.pc' -exec sed -i "s|$work/staged|$dir|g" {} +
    echo "$package $fetched" >"$work/staged/.complete"
    echo "$deps" >"$work/staged/.dependencies"
    rm -rf "$dir"
    mv "$work/staged" "$dir"
    rm -rf "$work"
    echo "build-windows: built $name in $((SECONDS - started)) s" >&2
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

# The video's encoders, static, for FFmpeg. x264: 8 bits a sample only (the recorder's), every
# chroma format, Windows' own threads, no program.
build_x264() {
  CC=$triple-gcc-posix AR=$triple-gcc-ar-posix RANLIB=$triple-gcc-ranlib-posix STRIP=$triple-strip \
    ./configure --host=$triple --cross-prefix=$triple- --prefix="$prefix" --enable-static --disable-cli \
    --bit-depth=8 --enable-win32thread --disable-opencl --disable-avs --disable-swscale --disable-lavf \
    --disable-ffms --disable-gpac --disable-lsmash
  make -j"$jobs"
  make install-lib-static
}

# libvpx: the VP9 encoder alone.
build_libvpx() {
  CROSS=$triple- CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-gcc-ar-posix \
    ./configure --target=x86_64-win64-gcc --prefix="$prefix" --as=nasm --enable-static --disable-shared \
    --disable-vp8 --disable-vp9-decoder --enable-vp9-encoder --disable-examples --disable-tools \
    --disable-docs --disable-unit-tests --disable-install-bins --disable-install-srcs
  make -j"$jobs"
  make install
}

# Opus, without its programs and documentation, nor the stack protector and _FORTIFY_SOURCE
# (which it would add), whose run-time library (libssp) its pkg-config file does not name.
build_opus() {
  ./configure --host=$triple --prefix="$prefix" CC=$triple-gcc-posix AR=$triple-gcc-ar-posix \
    RANLIB=$triple-gcc-ranlib-posix --disable-shared --enable-static --disable-doc \
    --disable-extra-programs --disable-stack-protector CFLAGS="-O2 -D_FORTIFY_SOURCE=0"
  make -j"$jobs"
  make install
}

# FFmpeg's libraries with only what the recorder uses: the encoders of video_format.cpp (x264,
# VP9 and Opus from the libraries above), its three muxers, the file protocol, the bitstream
# filters that those muxers insert, and the resampler; no programs, devices, filters, scaler,
# network, nor anything found on the build machine.
build_ffmpeg() {
  PKG_CONFIG_LIBDIR="$x264/lib/pkgconfig:$libvpx/lib/pkgconfig:$opus/lib/pkgconfig" \
    ./configure --prefix="$prefix" --enable-cross-compile --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=$triple- --cc=$triple-gcc-posix --cxx=$triple-g++-posix --ar=$triple-gcc-ar-posix \
    --ranlib=$triple-gcc-ranlib-posix --pkg-config=pkg-config --pkg-config-flags=--static \
    --enable-static --disable-shared --disable-autodetect --enable-w32threads --disable-debug \
    --enable-gpl --disable-everything --disable-programs --disable-doc --disable-network \
    --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc \
    --enable-libx264 --enable-libvpx --enable-libopus \
    --enable-encoder=libx264,libvpx_vp9,ffv1,aac,flac,libopus \
    --enable-muxer=mp4,webm,matroska --enable-protocol=file --enable-bsf=vp9_superframe,aac_adtstoasc
  make -j"$jobs"
  make install
}

sdl2=$(build_library sdl2 libsdl2 build_sdl2)
libpng=$(build_library libpng libpng1.6 build_libpng)
openmpt=$(build_library libopenmpt libopenmpt build_openmpt)
prefixes="$sdl2;$libpng;$openmpt"
pkgconfig="$sdl2/lib/pkgconfig:$libpng/lib/pkgconfig:$openmpt/lib/pkgconfig"
if [ "$video" = 1 ]; then
  x264=$(build_library x264 x264 build_x264)
  libvpx=$(build_library libvpx libvpx build_libvpx)
  opus=$(build_library opus opus build_opus)
  ffmpeg=$(build_library ffmpeg ffmpeg build_ffmpeg "$(basename "$x264") $(basename "$libvpx") $(basename "$opus")")
  prefixes="$prefixes;$x264;$libvpx;$opus;$ffmpeg"
  pkgconfig="$pkgconfig:$x264/lib/pkgconfig:$libvpx/lib/pkgconfig:$opus/lib/pkgconfig:$ffmpeg/lib/pkgconfig"
fi

# The build-time tools (pictures, font, music) run natively: they come from the native build,
# which also composes the module that goes into the zip.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voranthe-compose voranthe-embed voranthe-fontconv voranthe-picturegen music

export PKG_CONFIG_LIBDIR="$pkgconfig:/usr/$triple/lib/pkgconfig"
vopt=OFF
[ "$video" = 1 ] && vopt=ON
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DVORANTHE_WERROR="${VORANTHE_WERROR:-OFF}" -DVORANTHE_WINDOWS_PREFIXES="$prefixes" \
  -DVORANTHE_VIDEO="$vopt" -DVORANTHE_NATIVE_BUILD="$root/build" >/dev/null
cmake --build "$out" --target voranthe voranthe-record

# The zip: the programs stripped, the module, and the texts in Windows line endings.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=voranthe-$version-windows-x64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for exe in voranthe voranthe-record; do
  $triple-strip -o "$stage/$exe.exe" "$out/$exe.exe"
  # Nothing but Windows' own DLLs: a DLL of a library would be missing beside the program.
  dlls=$($triple-objdump -p "$stage/$exe.exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | version.dll | \
        setupapi.dll | shell32.dll | advapi32.dll | msvcrt.dll | ws2_32.dll | bcrypt.dll | api-ms-win-*.dll) ;;
      *) fail "$exe.exe needs $dll, which is not Windows' own" ;;
    esac
  done
done
cp build/voranthe.s3m "$stage/"
# The README's lines for the build with video ([video]) or without it ([without-video]).
drop=video
[ "$video" = 1 ] && drop=without-video
sed -e "/^\[$drop\]/d" -e 's/^\[[a-z-]*\]//' -e 's/$/\r/' dist/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd "$stage" && zip -q -X -9 "../$name.zip" voranthe.exe voranthe-record.exe voranthe.s3m README.txt LICENSE.txt)
echo "build-windows: $out/$name.zip"
