#!/usr/bin/env bash
# Debian's own checks on the Debian package made from a build (build/ unless
# named): the package is made with cpack as docs/install.md says and checked
# with lintian at every level. Any error or warning fails; so does a tag of
# the lower levels that docs/install.md does not name with its reason, and
# a tag named there that lintian no longer gives.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
if ! command -v lintian >/dev/null; then
  echo "lintian: lintian is not installed (tools/setup.sh installs it)" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log" >&2
  echo "lintian: cpack could not make the package from $build" >&2
  exit 1
fi
deb=$(find "$out" -maxdepth 1 -name '*.deb')
# Lintian says it runs as root (as in CI); that line is no finding.
lintian --display-level '>=pedantic' --display-experimental "$deb" 2>&1 |
  grep -v '^running with root privileges' >"$out/tags" || true
cat "$out/tags"
# The tags docs/install.md names in its table of lintian's remarks.
named=$(sed -n '/^## What lintian says/,/^## /s/^| `\([a-z0-9-]*\)` .*/\1/p' docs/install.md | sort -u)
found=$(sed -n 's/^[IPX]: [^ ]*: \([a-z0-9-]*\).*/\1/p' "$out/tags" | sort -u)
status=0
if grep -q '^[EW]: ' "$out/tags"; then
  echo "lintian: $(grep -c '^[EW]: ' "$out/tags") errors or warnings on $(basename "$deb")" >&2
  status=1
fi
for tag in $(comm -23 <(echo "$found") <(echo "$named")); do
  echo "lintian: $tag is not named with its reason in docs/install.md (What lintian says)" >&2
  status=1
done
for tag in $(comm -13 <(echo "$found") <(echo "$named")); do
  echo "lintian: docs/install.md names $tag, which lintian no longer gives" >&2
  status=1
done
if grep -q '^[^EWIPX]' "$out/tags"; then
  echo "lintian: lintian did not run to its end" >&2
  status=1
fi
[ $status -eq 0 ] && echo "lintian: $(basename "$deb"): no error, no warning; $(wc -l <"$out/tags") remarks, each named in docs/install.md"
exit $status
