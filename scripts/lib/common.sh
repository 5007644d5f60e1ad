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
