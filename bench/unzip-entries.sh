#!/usr/bin/env bash
# PKUNZIP2 against the host's unzip on the same archive of many empty
# entries, whole processes, in one run: the median wall-clock time of each
# over a few alternating rounds, and their ratio. PKUNZIP2 flushes what it
# unpacked before it ends and `unzip` does not, so `unzip` followed by
# `sync -f` of its target (one flush of that file system, as PKUNZIP2's) is
# the second reference. Each set of processors (one, two, all: BENCH_CPUS)
# gets its own rounds; the load is noted before and after.
# Goal: at most 2x unzip -qq.
#
#   bench/unzip-entries.sh [BUILD] [ENTRIES] [ROUNDS]     (build 20000 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:-build}" && pwd)
entries=${2:-20000}
rounds=${3:-5}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export PM_PREFIX="$root/prefix"

python3 - "$root/entries.zip" "$entries" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(int(sys.argv[2])):
        z.writestr(f"F{i:06d}.BMP", "")
EOF

# The host's root is drive Z: of the prefix.
os2() { printf 'Z:%s' "${1//\//\\}"; }
"$build/pkunzip2" -o "$(os2 "$root/entries.zip")" "$(os2 "$root/warm")" >/dev/null  # lays the prefix out
for set in $(cpu_sets); do
  before=$(load)
  : >"$root/pk.t"; : >"$root/unzip.t"; : >"$root/sync.t"
  for ((r = 0; r < rounds; ++r)); do
    rm -rf "$root/pk" "$root/unzip" "$root/warm"
    measure "$set" "$root/pk.t" "$build/pkunzip2" -o "$(os2 "$root/entries.zip")" "$(os2 "$root/pk")"
    [ "$(ls "$root/pk" | wc -l)" -eq "$entries" ] || { echo "PKUNZIP2 did not unpack $entries files" >&2; exit 1; }
    measure "$set" "$root/unzip.t" unzip -qq -o "$root/entries.zip" -d "$root/unzip"
    rm -rf "$root/unzip"
    measure "$set" "$root/sync.t" sh -c 'unzip -qq -o "$1" -d "$2" && sync -f "$2"' sh "$root/entries.zip" "$root/unzip"
  done
  mp=$(median $(column 1 "$root/pk.t")) mu=$(median $(column 1 "$root/unzip.t")) ms=$(median $(column 1 "$root/sync.t"))
  awk -v s="$set" -v n="$entries" -v r="$rounds" -v p="$mp" -v u="$mu" -v f="$ms" 'BEGIN {
    printf "%d entries, %s cpu, median of %d: PKUNZIP2 %.0f ms, unzip -qq %.0f ms (%.2fx), unzip + sync -f %.0f ms (%.2fx)\n",
           n, s, r, p / 1e6, u / 1e6, p / u, f / 1e6, p / f
  }'
  echo "  $before before, $(load) after"
done
echo "goal: PKUNZIP2 at most 2x unzip -qq"
