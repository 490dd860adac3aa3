#!/usr/bin/env bash
# PKUNZIP2 against the host's unzip on the same archive of many empty
# entries, whole processes, in one run: the median wall-clock time of each
# over a few alternating rounds, and their ratio. Goal: at most 2x unzip -qq.
#
#   bench/unzip-entries.sh [BUILD] [ENTRIES] [ROUNDS]     (build 20000 5)
set -euo pipefail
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
now() { date +%s%N; }
pk=() unz=()
"$build/pkunzip2" -o "$(os2 "$root/entries.zip")" "$(os2 "$root/warm")" >/dev/null  # lays the prefix out
for ((r = 0; r < rounds; ++r)); do
    rm -rf "$root/pk" "$root/unzip" "$root/warm"
    t=$(now)
    "$build/pkunzip2" -o "$(os2 "$root/entries.zip")" "$(os2 "$root/pk")"
    pk+=($(($(now) - t)))
    t=$(now)
    unzip -qq -o "$root/entries.zip" -d "$root/unzip"
    unz+=($(($(now) - t)))
    [ "$(ls "$root/pk" | wc -l)" -eq "$entries" ] || { echo "PKUNZIP2 did not unpack $entries files" >&2; exit 1; }
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
mp=$(median "${pk[@]}")
mu=$(median "${unz[@]}")
awk -v n="$entries" -v r="$rounds" -v p="$mp" -v u="$mu" 'BEGIN {
    printf "%d entries, median of %d: PKUNZIP2 %.0f ms, unzip -qq %.0f ms, ratio %.2fx (goal: at most 2x)\n",
           n, r, p / 1e6, u / 1e6, p / u
}'
