#!/usr/bin/env bash
# Installing a 25 MB bitmap as the user waits for it, whole processes, in
# one run: Tamrind started with a script that lists the folder, selects the
# bitmap and presses Enter, and quits once the desktop shows the picture
# (the driver runs its next step only when the desktop's work has landed);
# minus the same run without the Enter. The reference is `cp` of the file
# followed by `sync` of the copy (the installation's copy is durable, a
# plain `cp` is not). Rounds alternate the three runs; medians are reported.
# Goal: the installation at most 1.2x cp + sync.
#
#   bench/install.sh [BUILD] [ROUNDS]     (build 7)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export PM_PREFIX="$root/prefix"
cd "$root"

# An OS/2 1.x bitmap of 2,900 x 2,900 pels at 24 bits: 25.2 MB.
mkdir -p "$PM_PREFIX"
python3 - "$root/BIG.BMP" <<'EOF'
import os, struct, sys
cx = cy = 2900
bits = os.urandom(cx * 3 * cy)
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 26 + len(bits), 0, 0, 26) + struct.pack("<IHHHH", 12, cx, cy, 1, 24))
    f.write(bits)
EOF

# First start: the profile path dialog; the bitmap goes into its own folder.
printf 'expect-window 407\nclick 407/1\nquit\n' >first.pms
PM_SCRIPT=first.pms "$build/tamrind" >/dev/null 2>&1
mkdir -p "$PM_PREFIX/drive_c/BIG"
cp BIG.BMP "$PM_PREFIX/drive_c/BIG/BIG.BMP"

list='click 400/404\nkey End\nkey Shift+Home\ntype C:\\BIG\\*.BMP\nkey Enter\nselect 400/402 BIG.BMP\n'
printf "${list}quit\n" >without.pms
printf "${list}key Enter\nexists C:\\\\OS2\\\\BITMAP\\\\TAMRIND.BMP\nquit\n" >with.pms

now() { date +%s%N; }
run() { PM_SCRIPT="$1" "$build/tamrind" >/dev/null 2>"$root/err" || { cat "$root/err" >&2; exit 1; }; }
with=() without=() cpsync=()
for ((r = 0; r < rounds; ++r)); do
    # Each run starts without a target, so neither start has a picture to show.
    rm -f "$PM_PREFIX/drive_c/OS2/BITMAP/TAMRIND.BMP" CP.BMP
    t=$(now); run with.pms; with+=($(($(now) - t)))
    rm -f "$PM_PREFIX/drive_c/OS2/BITMAP/TAMRIND.BMP"
    t=$(now); run without.pms; without+=($(($(now) - t)))
    t=$(now); cp BIG.BMP CP.BMP && sync CP.BMP; cpsync+=($(($(now) - t)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
mw=$(median "${with[@]}")
mo=$(median "${without[@]}")
mc=$(median "${cpsync[@]}")
awk -v r="$rounds" -v w="$mw" -v o="$mo" -v c="$mc" 'BEGIN {
    printf "median of %d: with Enter %.1f ms, without %.1f ms, installation %.1f ms; cp + sync %.1f ms; ratio %.2fx (goal: at most 1.2x)\n",
           r, w / 1e6, o / 1e6, (w - o) / 1e6, c / 1e6, (w - o) / c
}'
