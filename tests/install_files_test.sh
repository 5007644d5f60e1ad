#!/usr/bin/env bash
# The install's own files: the desktop entry, the software-centre entry and the manual pages pass
# their validators, carry the project's version, and `cmake --install` puts every file in place.
#
# Usage: install_files_test.sh SOURCE_DIR BUILD_DIR VERSION
# -e is left out on purpose: every check runs, each failure is noted, and the exit code says whether any failed.
set -uo pipefail
src=${1:?usage: install_files_test.sh SOURCE_DIR BUILD_DIR VERSION}
build=${2:?}
version=${3:?}
dist="$src/dist"
failed=0
note_failure() {
  echo "install-files: FAIL: $*" >&2
  failed=1
}
for tool in desktop-file-validate appstreamcli mandoc; do
  command -v "$tool" >/dev/null || { echo "install-files: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# The validators: no errors, no warnings (desktop-file-validate prints nothing at all).
out=$(desktop-file-validate "$dist/org.voranthe.voranthe.desktop" 2>&1) || note_failure "desktop-file-validate: $out"
[ -z "$out" ] || note_failure "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --pedantic "$dist/org.voranthe.voranthe.metainfo.xml" 2>&1) ||
  note_failure "appstreamcli validate: $out"
case $out in *pedantic*|*warning*|*info*) note_failure "appstreamcli validate: $out" ;; esac
for page in voranthe.6 voranthe-record.6; do
  out=$(mandoc -Tlint "$dist/$page" 2>&1) || note_failure "mandoc -Tlint $page: $out"
  # The header's source field names the version.
  grep -q "^\.TH .* \"voranthe $version\"" "$dist/$page" || note_failure "$page does not say version $version"
done
grep -q "<release version=\"$version\"" "$dist/org.voranthe.voranthe.metainfo.xml" ||
  note_failure "the metainfo's newest release is not $version"
head -n1 "$dist/changelog" | grep -q "^voranthe ($version)" || note_failure "the changelog's top entry is not $version"

# An install into a folder of its own: every file where GNUInstallDirs puts it.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! out=$(cmake --install "$build" --prefix "$stage/usr" 2>&1); then
  note_failure "cmake --install: $out"
else
  for f in bin/voranthe bin/voranthe-record share/voranthe/voranthe.s3m share/man/man6/voranthe.6.gz \
           share/man/man6/voranthe-record.6.gz share/applications/org.voranthe.voranthe.desktop \
           share/metainfo/org.voranthe.voranthe.metainfo.xml share/doc/voranthe/README.md \
           share/doc/voranthe/LICENSE share/doc/voranthe/copyright share/doc/voranthe/changelog.gz \
           share/doc/voranthe/voranthe.conf.example \
           share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/voranthe.png; do
    [ -s "$stage/usr/$f" ] || note_failure "cmake --install did not install $f"
  done
  # Each icon is a PNG of its folder's size.
  for size in 16 32 48 64 128 256; do
    icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/voranthe.png"
    [ -s "$icon" ] || continue
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || note_failure "$icon is not a PNG"
    [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')" = "${size}x${size}" ] ||
      note_failure "$icon is not ${size}x${size}"
  done
  # The compressed pages are the pages.
  zcat "$stage/usr/share/man/man6/voranthe.6.gz" | cmp -s - "$dist/voranthe.6" || note_failure "voranthe.6.gz is stale"
  [ "$("$stage/usr/bin/voranthe" --version)" = "voranthe $version" ] || note_failure "the installed voranthe --version"
fi
[ $failed -eq 0 ] && echo "install-files: ok"
exit $failed
