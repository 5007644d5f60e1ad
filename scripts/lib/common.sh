# shellcheck shell=bash
# Sourced by the scripts: the helpers that several of them need. A script sets script_name (the
# prefix of its messages) before it sources this file; it may set fail_context (said after FAIL)
# and define on_fail (run by fail before the script exits, e.g. to show the program's output).

# fail MESSAGE...: says "NAME: FAIL: MESSAGE" on standard error, runs on_fail, exits with 1.
fail() {
  echo "${script_name:-script}: FAIL${fail_context:+ ($fail_context)}: $*" >&2
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

# is_root: true when the script runs as root.
is_root() { [ "$(id -u)" -eq 0 ]; }

# as_root COMMAND...: runs the command as root, through sudo unless the script is root already.
as_root() {
  if is_root; then "$@"; else sudo "$@"; fi
}

# package_installed NAME: true when the Debian package NAME is installed.
package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# have_deb_src: true when apt has a source entry (apt-get source needs one); add_deb_src adds a deb-src entry
# beside each deb entry of the system's sources and updates apt's lists.
have_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_deb_src() {
  echo "${script_name:-script}: adding deb-src entries to apt's sources" >&2
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  [ -s "$tmp" ] && as_root install -m 644 "$tmp" /etc/apt/sources.list.d/voranthe-deb-src.sources
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' >"$tmp"
    as_root install -m 644 "$tmp" /etc/apt/sources.list.d/voranthe-deb-src.list
  fi
  rm -f "$tmp"
  as_root apt-get update -qq
}
