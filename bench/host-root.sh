#!/usr/bin/env bash
# The X root window set from a picture, whole processes, paired in one run
# on a private Xvfb of 1920 x 1080: a running Tamrind (host_desktop = x11)
# told `tamrind /SELECT NAME`, against `feh --bg-fill FILE` of the same file,
# each timed from its start until the root's pels change
# (bench_root_watch). Three pictures: a smooth and a noisy OS/2 bitmap of
# 2,900 x 2,900 pels at 24 bits (25.2 MB) and a 4,000 x 3,000 JPEG. On all
# CPUs, on two and on one (taskset: the first processors the script may use;
# Tamrind and the command timed are pinned, the watcher is not, so that its
# polling takes no processor from them); rounds alternate the two programs and
# medians are reported, with the peak resident memory of each (Tamrind's
# VmHWM from its start through its installations, feh's own).
# Goal: Tamrind at most 1.0x feh, and its peak at most feh's.
#
#   bench/host-root.sh [BUILD] [ROUNDS]     (build 5)
#   BENCH_CPUS="2 all" bench/host-root.sh   only those rows
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
for tool in Xvfb feh convert; do
    command -v "$tool" >/dev/null || { echo "host-root: $tool is not installed (tools/setup.sh installs it)" >&2; exit 2; }
done
root=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
cd "$root"

private_xvfb "$root" 1920x1080x24 -noreset
xvfb=$bench_xvfb
export DISPLAY=$bench_display

# The pictures: bitmaps written directly (OS/2 1.x header), the JPEG by ImageMagick.
python3 - "$root" <<'EOF'
import os, struct, sys
cx = cy = 2900
def bitmap(name, bits):
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 26 + len(bits), 0, 0, 26) + struct.pack("<IHHHH", 12, cx, cy, 1, 24))
        f.write(bits)
row = bytearray()
for x in range(cx):
    row += bytes((x * 255 // cx, 128, 255 - x * 255 // cx))
smooth = bytearray()
for y in range(cy):
    r = bytearray(row)
    r[1::3] = bytes([y * 255 // cy]) * cx
    smooth += r
bitmap("SMOOTH.BMP", bytes(smooth))
bitmap("NOISY.BMP", os.urandom(cx * cy * 3))
EOF
convert -size 4000x3000 plasma:fractal -quality 90 "$root/PHOTO.JPG"

export PM_PREFIX="$root/prefix" PM_DISPLAY=headless PM_SCREEN=1920x1080 PM_HOST_DESKTOP=x11 PM_HOST_FIT=fill
export XDG_CACHE_HOME="$root/cache" XDG_CONFIG_HOME="$root/config"
# First start: the profile path dialog, then the list shows the pictures' folder.
mkdir -p "$PM_PREFIX"
printf 'expect-window 407\nclick 407/1\nquit\n' >first.pms
PM_SCRIPT=first.pms "$build/tamrind" >/dev/null 2>&1
mkdir -p "$PM_PREFIX/drive_c/PICS"
cp SMOOTH.BMP NOISY.BMP PHOTO.JPG "$PM_PREFIX/drive_c/PICS/"
printf 'click 400/404\nkey End\nkey Shift+Home\ntype C:\\PICS\\*.*\nkey Enter\nquit\n' >list.pms
PM_SCRIPT=list.pms "$build/tamrind" >/dev/null 2>&1

watch=$build/bench_root_watch
printf '| CPUs | picture | Tamrind /SELECT | feh --bg-fill | ratio | Tamrind peak | feh peak | load |\n|---|---|---|---|---|---|---|---|\n'
for cpus in $(cpu_sets); do
    read -ra pin <<<"$(pinned_to "$cpus")"
    for picture in SMOOTH.BMP NOISY.BMP PHOTO.JPG; do
        # A Tamrind of its own for each picture, so its peak is this picture's.
        "${pin[@]}" "$build/tamrind" >/dev/null 2>"$root/app.err" &
        app=$!
        until "$build/tamrind" /REFRESH >/dev/null 2>&1; do sleep 0.1; done
        ours=() feh=() feh_kb=()
        for ((r = 0; r < rounds; ++r)); do
            out=$("$watch" --pid "$app" "${pin[@]}" "$build/tamrind" /SELECT "$picture")
            ours+=($(echo "$out" | awk '{print $2}'))
            ours_kb=$(echo "$out" | awk '{print $6}')
            out=$("$watch" "${pin[@]}" feh --bg-fill "$root/$picture")
            feh+=($(echo "$out" | awk '{print $2}'))
            feh_kb+=($(echo "$out" | awk '{print $4}'))
        done
        "$build/tamrind" /QUIT >/dev/null 2>&1 || true
        wait "$app" 2>/dev/null || true
        app=
        mo=$(median "${ours[@]}") mf=$(median "${feh[@]}") kf=$(median "${feh_kb[@]}")
        awk -v c="$cpus" -v p="$picture" -v o="$mo" -v f="$mf" -v ko="$ours_kb" -v kf="$kf" -v l="$(load | cut -d' ' -f2)" 'BEGIN {
            printf "| %s | %s | %.0f ms | %.0f ms | %.2fx | %.0f MB | %.0f MB | %s |\n", c, p, o, f, o / f, ko / 1024, kf / 1024, l
        }'
        if grep -q "pm: host desktop" "$root/app.err"; then cat "$root/app.err" >&2; fi
    done
done
