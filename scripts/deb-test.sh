#!/usr/bin/env bash
# The Debian package as a user meets it: built with cpack, checked by lintian, installed with
# apt, the recorder run to its end from an empty folder, the window program's help, the package
# removed, and nothing of it left on the machine.
#
# Usage: scripts/deb-test.sh [BUILD_DIR]   (BUILD_DIR defaults to ./build, a Release build)
# Needs root (it installs and removes a package); skips otherwise.
# -e is left out on purpose: each step's failure is caught where it happens and reported by fail.
set -uo pipefail
script_name="deb-test"
. "$(dirname "$0")/lib/common.sh"
build=${1:-build}
if ! is_root; then
  echo "deb-test: SKIPPED: installing a package needs root (run as root to test the .deb)"
  exit 0
fi
if package_installed voranthe; then
  echo "deb-test: SKIPPED: a voranthe package is installed already; this test would remove it"
  exit 0
fi
work=$(mktemp -d)
installed=""
cleanup() {
  [ -n "$installed" ] && apt-get remove -y -qq -o DPkg::Lock::Timeout=300 voranthe >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }

(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$build"/voranthe_*_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no .deb in $build"
deb=$(realpath "$deb")
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package's dependencies miss SDL (shlibdeps)"
# Lintian finds no error and no warning.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

installed=yes
apt_get install "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(tail -n 20 "$work/apt.log")"
dpkg-query -L voranthe >"$work/files" || fail "dpkg knows no files of voranthe"

# From an empty folder: the module comes from the install's data folder, the run goes to the end.
mkdir "$work/empty"
(cd "$work/empty" && voranthe-record --stats >"$work/record.out" 2>"$work/record.err")
code=$?
[ $code -eq 0 ] || fail "voranthe-record --stats ended with $code: $(cat "$work/record.out" "$work/record.err")"
grep -q '^demo time: ' "$work/record.err" || fail "no statistics: $(cat "$work/record.err")"
[ -z "$(ls -A "$work/empty")" ] || fail "voranthe-record left files in the current folder: $(ls -A "$work/empty")"
# The desktop entry's program is on the path; its --help needs no display.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.voranthe.voranthe.desktop)
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
(cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY $exec_line --help >"$work/help" 2>&1) ||
  fail "$exec_line --help: $(cat "$work/help")"
grep -q -- '--fullscreen' "$work/help" || fail "voranthe --help does not describe its options"
man -w voranthe >/dev/null 2>&1 || fail "man finds no page voranthe"

apt_get remove --purge voranthe >"$work/apt.log" 2>&1 || fail "apt-get remove: $(tail -n 20 "$work/apt.log")"
installed=""
package_installed voranthe && fail "voranthe is still installed"
left=""
while IFS= read -r path; do
  # A folder may stay when other packages own it too.
  if [ -d "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=" $path"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=" $path"
  fi
done <"$work/files"
[ -z "$left" ] || fail "left behind after removal:$left"
for p in /usr/bin/voranthe /usr/bin/voranthe-record /usr/share/voranthe /usr/share/doc/voranthe; do
  [ ! -e "$p" ] || fail "left behind after removal: $p"
done
echo "deb-test: ok ($(basename "$deb"): installed, recorder run from an empty folder, --help, removed, nothing left)"
