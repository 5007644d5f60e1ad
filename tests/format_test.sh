#!/usr/bin/env bash
# The C++ sources follow the project's .clang-format: clang-format would change no line of them.
# Usage: tests/format_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if ! command -v clang-format >/dev/null; then
  echo "format: SKIPPED, clang-format is not installed (scripts/install-deps.sh installs it)"
  exit 0
fi
mapfile -t files < <(find machine runtime assets sound scenes driver cli hosts programs platform tools tests \
  -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
if ! clang-format --dry-run --Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/format-test.$$"; then
  grep -o '^[^:]*:[0-9]*' "${TMPDIR:-/tmp}/format-test.$$" | sort -u | head -20 >&2
  rm -f "${TMPDIR:-/tmp}/format-test.$$"
  echo "format: these lines are not laid out as .clang-format says (clang-format -i FILE lays them out)" >&2
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/format-test.$$"
echo "format: ${#files[@]} files follow .clang-format"
