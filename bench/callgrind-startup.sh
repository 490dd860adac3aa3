#!/usr/bin/env bash
# Instruction count of one start-up to the first idle point and back out,
# headless, under callgrind (the same count from run to run).
set -euo pipefail
build=${1:-build}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
printf 'expect-window 407\nclick 407/1\nquit\n' >"$root/first.pms"
printf 'quit\n' >"$root/quit.pms"
( cd "$root" && PM_PREFIX="$root" PM_SCRIPT="$root/first.pms" "$OLDPWD/$build/tamrind" >/dev/null 2>&1 )
( cd "$root" && PM_PREFIX="$root" PM_SCRIPT="$root/quit.pms" \
    valgrind --tool=callgrind --callgrind-out-file="$root/cg.out" "$OLDPWD/$build/tamrind" >/dev/null 2>"$root/vg.err" )
grep -E '^(summary|totals):' "$root/cg.out" | head -1 | awk '{print "instructions:", $2}'
