#!/usr/bin/env bash
# The one format of the sources (.clang-format). Without arguments checks
# every C and C++ file of the repository and names each one that is not in
# the format; --fix formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
# Versions of clang-format lay out some constructs differently: the sources
# are in the format of this one.
major=14
cf=$(command -v clang-format-$major || command -v clang-format || true)
if [ -z "$cf" ]; then
  echo "format: clang-format is not installed (tools/setup.sh installs it)" >&2
  exit 2
fi
have=$("$cf" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$have" != "$major" ]; then
  echo "format: $cf is version $have, the sources are in the format of clang-format $major: neither checked nor changed"
  exit 0
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
fi
if [ "${1:-}" = "--fix" ]; then
  "$cf" -i "${files[@]}"
  exit 0
fi
bad=$( ("$cf" --dry-run -Werror "${files[@]}" 2>&1 || true) | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  while IFS= read -r f; do echo "format: $f is not in the format of .clang-format (tools/format.sh --fix)"; done <<<"$bad"
  exit 1
fi
echo "format: ${#files[@]} files in the format"
