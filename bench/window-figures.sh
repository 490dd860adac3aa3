#!/usr/bin/env bash
# Whole-process figures of the program in its host window, on an X server of
# its own (Xvfb, 1920 x 1200, a PM screen of 1920 x 1080): resident memory
# once idle, beside the same program headless; processor time used while it
# sits idle for SECONDS (60 by default); the libraries of GL it maps (there
# should be none); and the time from a key press to the changed pixels on
# the X server (build/bench_window_latency). Then resident memory after
# installations: the program in its window, with the host desktop off and on
# (PM_HOST_DESKTOP=x11, the X root of this server), lists a folder of two
# 25 MB bitmaps and a JPEG of the same pels, and installs one bitmap, both
# in turn, or a bitmap and then the JPEG (a picture decoded when the object
# is set, not on the desktop's loader); it then holds, and its VmRSS is read
# beside VmHWM, the peak it reached on the way.
#
#   bench/window-figures.sh BUILD [SECONDS]
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(cd "${1:?usage: bench/window-figures.sh BUILD [SECONDS]}" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
xvfb=
pids=()
trap 'kill "${pids[@]}" $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
private_xvfb "$work" 1920x1200x24
xvfb=$bench_xvfb
export DISPLAY=$bench_display

# Starts the program on a display; its pid once its first window is up.
start() {
  local display=$1 prefix="$work/prefix-$1"
  PM_PREFIX=$prefix PM_DISPLAY=$display PM_SCREEN=1920x1080 "$build/tamrind" \
    >"$work/$display.log" 2>&1 &
  pids+=($!)
  # Idle means the first-start dialog is shown and waits for the user.
  until [ -e "$prefix/drive_c/OS2" ] && grep -q . /proc/$!/status 2>/dev/null; do sleep 0.2; done
  if [ "$display" = x11 ]; then xdotool search --sync --onlyvisible --pid $! >/dev/null; fi
  echo $!
}


window=$(start x11)
headless=$(start headless)
sleep 5
echo "resident memory, idle: window $(rss $window), headless $(rss $headless)"
echo "GL libraries mapped by the window program: $(gl_libraries $window)"
idle_processor $window "$seconds"
kill "$window" "$headless"
echo "goal: VmRSS at most 40 MB after each installation"

# Two OS/2 1.x bitmaps of 2,900 x 2,900 pels at 24 bits, 25.2 MB each.
pictures=$work/pictures
mkdir -p "$pictures"
noisy_bitmaps "$pictures" A.BMP B.BMP
convert "$pictures/A.BMP" -quality 90 "$pictures/C.JPG"
# install NAME...: a script that lists the folder and installs each picture
install() {
  printf 'expect-window 407\nclick 407/1\nclick 400/404\nkey End\nkey Shift+Home\ntype "Z:%s\\\\*.*"\nkey Enter\n' \
    "${pictures//\//\\}"
  for name; do printf 'select 400/402 %s\nkey Enter\nexists C:\\OS2\\BITMAP\\TAMRIND.BMP\nidle\n' "$name"; done
  printf 'dump %s\nhold\n' "$work/ready"
}
memory() { awk '/^Vm(RSS|HWM)/ { printf "%s %.1f MB  ", $1, $2 / 1024 }' /proc/$1/status; }
for host in off x11; do
  for names in "A.BMP" "A.BMP B.BMP" "A.BMP C.JPG"; do
    rm -rf "$work/prefix-install" "$work/ready"
    install $names >"$work/install.pms"
    PM_PREFIX=$work/prefix-install PM_DISPLAY=x11 PM_SCREEN=1920x1080 PM_HOST_DESKTOP=$host \
      PM_SCRIPT=$work/install.pms PM_SCRIPT_TIMEOUT=120 "$build/tamrind" >"$work/install.log" 2>&1 &
    pid=$!
    pids+=($pid)
    until [ -e "$work/ready" ]; do
      kill -0 $pid 2>/dev/null || { echo "the installing run ended early:"; cat "$work/install.log"; exit 1; }
      sleep 0.1
    done
    sleep 1
    echo "host desktop $host, after installing $names: $(memory $pid)"
    kill $pid
    wait $pid 2>/dev/null || true
  done
done

"$build/bench_window_latency" 200
