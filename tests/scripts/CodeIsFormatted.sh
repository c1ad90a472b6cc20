#!/usr/bin/env bash
# Every C++ file is as clang-format writes it with .clang-format (scripts/format
# --check), so a format run changes nothing. Skipped (exit 77) where clang-format
# is not installed, or is not the major version the code is kept with.
# Argument: the source folder.
set -euo pipefail
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
if ! command -v "${CLANG_FORMAT:-clang-format}" >/dev/null 2>&1; then
  echo "clang-format is not installed: skipped"
  exit 77
fi
# Other major versions lay some constructs out differently; the code is kept as
# the version scripts/setup installs (Debian 12: clang-format 14) writes it.
version=$("${CLANG_FORMAT:-clang-format}" --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p' || true)
if [ "$version" != "14" ]; then
  echo "clang-format ${version:-of unknown version} is installed, the layout is kept with 14: skipped"
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if bash "$ROOT/scripts/format" --check >"$out" 2>&1; then
  echo "ok"
  exit 0
fi
sed -n '1,40p' "$out"
files=$(grep -o '^[^ :]*\.\(cpp\|h\):[0-9]*:[0-9]*: error' "$out" | cut -d: -f1 | sort -u || true)
echo "FAIL: $(grep -c ': error: code should be clang-formatted' "$out" || true) places in" \
     "$(printf '%s\n' "$files" | grep -c . || true) files are not formatted as .clang-format says;" \
     "run scripts/format. The files:" >&2
printf '%s\n' "$files" >&2
exit 1
