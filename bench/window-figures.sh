#!/usr/bin/env bash
# Whole-process figures of the program in its host window, on an X server of
# its own (Xvfb, 1920 x 1200, a PM screen of 1920 x 1080): resident memory
# once idle, beside the same program headless; processor time used while it
# sits idle for SECONDS (60 by default); the libraries of GL it maps (there
# should be none); and the time from a key press to the changed pixels on
# the X server (build/bench_window_latency).
#
#   bench/window-figures.sh BUILD [SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: bench/window-figures.sh BUILD [SECONDS]}" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
pids=()
trap 'kill "${pids[@]}" $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# Starts the program on a display; its pid once its first window is up.
start() {
  local display=$1 prefix="$work/prefix-$1"
  PM_PREFIX=$prefix PM_DISPLAY=$display PM_SCREEN=1920x1080 SDL_VIDEODRIVER=x11 "$build/tamrind" \
    >"$work/$display.log" 2>&1 &
  pids+=($!)
  # Idle means the first-start dialog is shown and waits for the user.
  until [ -e "$prefix/drive_c/OS2" ] && grep -q . /proc/$!/status 2>/dev/null; do sleep 0.2; done
  if [ "$display" = sdl ]; then xdotool search --sync --onlyvisible --pid $! >/dev/null; fi
  echo $!
}

rss() { awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' /proc/$1/status; }
ticks() { awk '{ print $14 + $15 }' /proc/$1/stat; }

window=$(start sdl)
headless=$(start headless)
sleep 5
echo "resident memory, idle: window $(rss $window), headless $(rss $headless)"
echo "GL libraries mapped by the window program: $(grep -c -E 'libLLVM|libGL|_dri\.so|libgallium' /proc/$window/maps || true)"
t0=$(ticks $window)
sleep "$seconds"
t1=$(ticks $window)
hz=$(getconf CLK_TCK)
awk -v t=$((t1 - t0)) -v hz=$hz -v s=$seconds \
  'BEGIN { printf "processor time while idle for %d s: %.2f s (%.3f%%)\n", s, t / hz, 100 * t / hz / s }'
kill "$window" "$headless"
"$build/bench_window_latency" 200
