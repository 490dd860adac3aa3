#!/usr/bin/env bash
# Instructions of a start to the first idle point and back out, whole
# program under callgrind (the same count from run to run, whatever the
# machine's load): the first start on a fresh prefix (which lays the prefix
# out and answers the first-start dialog), a second start headless, and a
# start in the X11 window on an X server of its own (Xvfb) at a PM screen of
# 1920 x 1080 to a usable keyboard ("x11"): the window shown, then one key
# typed into it through the X server (xdotool), which reads the locale's
# compose table, held there (the script's `hold`) until SIGTERM ends it 20 s
# later; beside them `xmessage` showing a word in a window, the reference
# for a program's first window on X. The counts files stay in OUT (a
# temporary folder unless given) for callgrind_annotate.
#
#   bench/callgrind-startup.sh [BUILD] [OUT]     (build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=${2:-}
. "$(dirname "$0")/common.sh"
root=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$root"' EXIT
private_xvfb "$root" 1920x1200x24
xvfb=$bench_xvfb
[ -z "$out" ] || { mkdir -p "$out"; out=$(cd "$out" && pwd); }
printf 'expect-window 407\nclick 407/1\nquit\n' >"$root/first.pms"
printf 'quit\n' >"$root/quit.pms"
printf 'hold\n' >"$root/hold.pms"

# counted NAME COMMAND...: runs COMMAND under callgrind in the prefix's folder;
# with HELD set, ends it with SIGTERM after that many seconds.
counted() {
  local name=$1 status=0
  shift
  ( cd "$root" && ${HELD:+timeout -s TERM "$HELD"} valgrind --tool=callgrind --callgrind-out-file="$root/$name.out" "$@" \
      >/dev/null 2>"$root/$name.err" ) || status=$?
  [ "$status" -eq 0 ] || { [ -n "${HELD:-}" ] && [ "$status" -eq 124 ]; } ||
    { echo "$name failed:" >&2; cat "$root/$name.err" >&2; exit 1; }
  [ -z "$out" ] || cp "$root/$name.out" "$out/$name.out"
  awk -v n="$name" '/^(summary|totals):/ { printf "%-8s %6.1f M instructions\n", n, $2 / 1e6; exit }' "$root/$name.out"
}
export PM_PREFIX=$root/prefix PM_SCREEN=1920x1080
PM_DISPLAY=headless PM_SCRIPT=$root/first.pms counted first "$build/tamrind"
PM_DISPLAY=headless PM_SCRIPT=$root/quit.pms counted second "$build/tamrind"
export DISPLAY=$bench_display
# The first key once the window is shown: the pointer over it (no window
# manager, so the keyboard goes where the pointer is), then a letter.
( id=$(timeout 60 xdotool search --sync --onlyvisible --classname tamrind | head -1) &&
  xdotool mousemove --window "$id" 200 200 sleep 1 key a ) >/dev/null 2>&1 &
PM_DISPLAY=x11 PM_SCRIPT=$root/hold.pms HELD=20 counted x11 "$build/tamrind"
grep -q xkb_compose_table_new_from_locale "$root/x11.out" ||
  { echo "x11: the key typed did not reach the window (no compose table was read)" >&2; exit 1; }
counted xmessage xmessage -timeout 1 hello
echo "goals: first at most 2x second; x11 at most xmessage"
