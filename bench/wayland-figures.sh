#!/usr/bin/env bash
# Whole-process figures of the program in its Wayland window, on a sway of
# its own in headless mode (1920 x 1200, software renderer, a PM screen of
# 1920 x 1080): resident memory once idle after it has installed two bitmaps
# of 25 MB (a script drives it, as bench/install.sh does), beside the same
# program headless doing the same;
# the GL, EGL and DRI libraries it maps (there should be none); processor
# time used while it sits idle for SECONDS (60 by default); and, over
# PRESSES key presses into the first-start dialog's field (a letter, then
# Backspace), the time from the key to the changed pels: to the program's
# commit of them (from the protocol log, WAYLAND_DEBUG), to the frame of the
# compositor's output that shows them (the time the compositor gives that
# frame, through its screen-copy protocol: build/bench_wayland_key_to_screen,
# with the output at 1000 frames a second), both for keys a tenth of a second
# apart and for the first key after the window has been still for 1.5 s, and
# to the changed pels as grim reads them.
#
# Needs sway, grim, build/test_virtual_input and
# build/bench_wayland_key_to_screen (a build with the tests and the
# benchmarks); as root, sway runs as the user 65534.
#
#   bench/wayland-figures.sh BUILD [SECONDS] [PRESSES]
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(cd "${1:?usage: bench/wayland-figures.sh BUILD [SECONDS] [PRESSES]}" && pwd)
seconds=${2:-60}
presses=${3:-100}
for tool in sway grim; do
  command -v $tool >/dev/null || { echo "wayland-figures: $tool is not installed" >&2; exit 1; }
done
for tool in test_virtual_input bench_wayland_key_to_screen; do
  [ -x "$build/$tool" ] || { echo "wayland-figures: $build/$tool is not built" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$runtime"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
printf 'default_floating_border none\nfor_window [app_id=".*"] floating enable, move position 0 0\n' >"$work/config"
pids=()
cleanup() {
  exec 7>&- 2>/dev/null || true
  kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"${as_user[@]}" env -i XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/config" 2>"$work/sway.log" &
pids+=($!)
until ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1; do sleep 0.1; done
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-? | head -1)
export SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
swaymsg -q "output '*' resolution 1920x1200"
unset DISPLAY

# The virtual keyboard, there before the program starts.
mkfifo "$work/input" "$work/answers"
"$build/test_virtual_input" 1920 1200 <"$work/input" >"$work/answers" &
pids+=($!)
exec 7>"$work/input" 8<"$work/answers"
read -r ready <&8
send() { echo "$1" >&7; read -r answer <&8; }


# Two OS/2 1.x bitmaps of 2,900 x 2,900 pels at 24 bits (25.2 MB each), and
# a script that lists their folder and installs one, then the other; its
# last step is a screenshot, so its file says the script is done.
for n in 1 2; do
  mkdir -p "$work/prefix-$n/drive_c/BIG"
  python3 - "$work/prefix-$n/drive_c/BIG" <<'EOF'
import os, struct, sys
cx = cy = 2900
for name in ("BIG1.BMP", "BIG2.BMP"):
    bits = os.urandom(cx * 3 * cy)
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 26 + len(bits), 0, 0, 26) + struct.pack("<IHHHH", 12, cx, cy, 1, 24))
        f.write(bits)
EOF
  {
    printf 'expect-window 407\nclick 407/1\nexpect-window 400\nclick 400/404\nkey End\nkey Shift+Home\n'
    printf 'type C:\\BIG\\*.BMP\nkey Enter\n'
    for big in BIG1 BIG2; do printf 'select 400/402 %s.BMP\nkey Enter\nexists C:\\OS2\\BITMAP\\TAMRIND.BMP\n' $big; done
    printf 'screenshot %s\nhold\n' "$work/done-$n.png"
  } >"$work/install-$n.pms"
done
PM_PREFIX="$work/prefix-1" PM_SCREEN=1920x1080 PM_SCRIPT="$work/install-1.pms" "$build/tamrind" >"$work/window.log" 2>&1 &
window=$!
pids+=($window)
PM_PREFIX="$work/prefix-2" PM_DISPLAY=headless PM_SCREEN=1920x1080 PM_SCRIPT="$work/install-2.pms" "$build/tamrind" \
  >"$work/headless.log" 2>&1 &
headless=$!
pids+=($headless)
until [ -e "$work/done-1.png" ] && [ -e "$work/done-2.png" ]; do
  kill -0 $window $headless 2>/dev/null || { cat "$work/window.log" "$work/headless.log" >&2; exit 1; }
  sleep 0.2
done
sleep 5
echo "resident memory, idle after two installations of 25 MB: Wayland window $(rss $window), headless $(rss $headless)"
echo "GL, EGL or DRI libraries mapped by the window program: $(gl_libraries $window)"
idle_processor $window "$seconds"
kill $window $headless

# A fresh start for the keys: the first-start dialog, its field focused;
# the first time without the protocol log, which costs time of its own.
start_at_dialog() {
  PM_PREFIX="$work/prefix-keys-$1" PM_SCREEN=1920x1080 "${@:2}" "$build/tamrind" 2>"$work/protocol-$1.log" &
  window=$!
  pids+=($window)
  sleep 3
}
start_at_dialog frames env

# The dialog's field: the pels around the middle of the screen, where it is.
region="660,500 600x120"
# The compositor's own clock: its output at 1000 frames a second, so that a
# frame is at most a millisecond away; a (Linux key code 30), Backspace (14).
swaymsg -q "output '*' mode --custom 1920x1200@1000Hz"
sleep 1
"$build/bench_wayland_key_to_screen" 660 500 600 120 "$presses" 100 30 14 >"$work/frame.us"
"$build/bench_wayland_key_to_screen" 660 500 600 120 10 1500 30 14 >"$work/still.us"
swaymsg -q "output '*' mode 1920x1200@60Hz"
kill $window
wait $window 2>/dev/null || true

start_at_dialog log env WAYLAND_DEBUG=1
until grep -q 'wl_surface@[0-9]*\.commit' "$work/protocol-log.log" 2>/dev/null; do sleep 0.2; done

# grim's reading, run again until the strip changes.
shot() { grim -g "$region" -t ppm - | md5sum; }
now() { date +%s%N; }
: >"$work/screen.ms"
last=$(shot)
for ((i = 0; i < presses; i++)); do
  key=$((i % 2 == 0 ? 30 : 14))  # a, Backspace
  start=$(now)
  send "key $key"
  while :; do
    seen=$(shot)
    if [ "$seen" != "$last" ]; then break; fi
    if [ $(($(now) - start)) -gt 2000000000 ]; then break; fi
  done
  echo $((($(now) - start) / 1000)) >>"$work/screen.ms"
  last=$seen
  sleep 0.1
done
kill $window
wait $window 2>/dev/null || true

# From each key event the program received to its next commit.
awk 'function at() { match($0, /[0-9]+\.[0-9]+/); return substr($0, RSTART, RLENGTH) }
     /wl_keyboard@[0-9]+\.key\(/ && /, 1\)$/ { key = at() }
     key && /-> wl_surface@[0-9]+\.commit\(\)/ { printf "%.3f\n", at() - key; key = 0 }' \
  "$work/protocol-log.log" | sort -n >"$work/commit.ms"
summary() {
  sort -n "$1" | awk -v what="$2" -v scale="$3" '{ v[NR] = $1 / scale }
    END { if (NR == 0) { print what ": no figures"; exit }
          p90 = int(NR * 0.9); if (p90 < 1) p90 = 1
          printf "%s, %d presses: median %.2f ms, p90 %.2f ms, max %.2f ms\n", what, NR, v[int((NR + 1) / 2)],
                 v[p90], v[NR] }'
}
summary "$work/commit.ms" "key event received to the program's commit of the changed pels" 1
summary "$work/frame.us" "key sent to the compositor's frame with the changed pels, keys 0.1 s apart" 1000
summary "$work/still.us" "key sent to the compositor's frame with the changed pels, the first key after 1.5 s still" 1000
summary "$work/screen.ms" "key sent to the changed pels in grim's reading of the screen (one grim run is part of it)" 1000
echo "load averages at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
