#!/usr/bin/env bash
# Seconds from `./run` on a clean clone to the first window on an X server
# (Xvfb), the packages being installed already: the build step the user
# waits for, then the program's start.
#
#   bench/first-window.sh [REV ...]     (default HEAD; each in a clone of its own)
#
# Each revision is cloned afresh into a temporary folder, so nothing built
# before is reused; the runs are taken one after the other in one go so that
# their figures can be compared.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- HEAD
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
for rev in "$@"; do
  clone="$work/$rev"
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "$rev"
  # The clone's own fixtures link, as beside the repository.
  [ -e "$work/shared" ] || ln -s "$repo/../shared" "$work/shared"
  prefix="$work/prefix-$rev"
  start=$(date +%s.%N)
  ( cd "$clone" && DISPLAY=$display PM_PREFIX=$prefix ./run >"$work/run-$rev.log" 2>&1 ) &
  runner=$!
  until DISPLAY=$display xdotool search --onlyvisible --name '^tamrind$' >/dev/null 2>&1; do
    if ! kill -0 $runner 2>/dev/null; then echo "$rev: ./run ended without a window"; cat "$work/run-$rev.log"; exit 1; fi
    sleep 0.2
  done
  end=$(date +%s.%N)
  awk -v r="$rev" -v a="$start" -v b="$end" 'BEGIN { printf "%s: first window after %.1f s\n", r, b - a }'
  pkill -P $runner || true
  wait $runner || true
done
