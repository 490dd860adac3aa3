#!/usr/bin/env bash
# A key during the hand-over to the host desktop, whole processes on a
# private Xvfb of 1920 x 1080: Tamrind in its X11 window, its list showing a
# folder of two noisy OS/2 bitmaps of 2,900 x 2,900 pels at 24 bits (25.2 MB
# each), one selected. Each round presses Enter (the installation, the
# desktop's decode and, with the host on, the hand-over to the X root), then
# Down or Up DELAY ms later (50 by default), and times that key to the
# list's changed pels on the X server (bench_window_latency --enter). With
# the host desktop x11 and off, on all CPUs, on two and on one (taskset), the
# program alone pinned. Goal: within 20 ms.
#
#   bench/host-key.sh [BUILD] [ROUNDS] [DELAY]     (build 10 50)
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-10}
delay=${3:-50}
for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "host-key: $tool is not installed (tools/setup.sh installs it)" >&2; exit 2; }
done
work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

private_xvfb "$work" 1920x1080x24 -noreset
xvfb=$bench_xvfb
export DISPLAY=$bench_display

mkdir -p "$work/pictures"
noisy_bitmaps "$work/pictures" A.BMP B.BMP
# The first start's dialog, the folder listed, A.BMP selected; then the
# program waits for real input.
printf 'expect-window 407\nclick 407/1\nclick 400/404\nkey End\nkey Shift+Home\ntype "Z:%s\\\\*.*"\nkey Enter\n' \
    "${work//\//\\}\\pictures" >"$work/ready.pms"
printf 'select 400/402 A.BMP\ndump %s\nhold\n' "$work/ready" >>"$work/ready.pms"

echo "| CPUs | host desktop | key $delay ms after Enter, median | p90 | max | lost |"
echo "|---|---|---|---|---|---|"
for cpus in all 2 1; do
    read -ra pin <<<"$(pinned_to "$cpus")"
    for host in x11 off; do
        rm -rf "$work/prefix" "$work/ready"
        xprop -root -remove _XROOTPMAP_ID 2>/dev/null || true
        PM_PREFIX=$work/prefix PM_DISPLAY=x11 PM_SCREEN=1920x1080 PM_HOST_DESKTOP=$host \
            PM_SCRIPT=$work/ready.pms PM_SCRIPT_TIMEOUT=120 XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
            "${pin[@]}" "$build/tamrind" >"$work/app.log" 2>&1 &
        app=$!
        until [ -e "$work/ready" ]; do
            kill -0 $app 2>/dev/null || { echo "host-key: the program ended early:" >&2; cat "$work/app.log" >&2; exit 1; }
            sleep 0.1
        done
        window=$(xdotool search --sync --onlyvisible --pid $app | head -1)
        # The reader is not pinned: its polling would take the program's processor.
        out=$("$build/bench_window_latency" --enter "$window" "$rounds" "$delay" 2>"$work/bench.log") ||
            { cat "$work/bench.log" >&2; exit 1; }
        # The rounds installed the pictures and, with the host on, set the X root.
        [ -e "$work/prefix/drive_c/OS2/BITMAP/TAMRIND.BMP" ] || { echo "host-key: Enter installed nothing" >&2; exit 1; }
        if [ "$host" = x11 ] && ! xprop -root _XROOTPMAP_ID | grep -q 'pixmap id'; then
            echo "host-key: the X root was not set" >&2
            exit 1
        fi
        echo "$out" | sed -E 's/.*, ([0-9]+) presses \(([0-9]+) lost\): median ([0-9.]+) ms, p90 ([0-9.]+) ms, max ([0-9.]+) ms/| '"$cpus | $host"' | \3 ms | \4 ms | \5 ms | \2 |/'
        kill $app
        wait $app 2>/dev/null || true
        app=
        if grep -q "pm: host desktop" "$work/app.log"; then cat "$work/app.log" >&2; fi
    done
done
