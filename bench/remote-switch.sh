#!/usr/bin/env bash
# A switch for the running program as the user waits for it, whole
# processes: `tamrind /NEXT` and `tamrind /LOCKUP` told to a Tamrind that
# runs on the headless display at 1920x1080 beside a second live one, so
# that its lockup is announced to another process. The reference is
# `kill -0` of the running one: a process of its own that reaches another
# through the kernel alone. The rounds alternate (NEXT, LOCKUP, kill) so
# that a noisy machine weighs on all three alike, on one CPU, on two and on
# all of them (taskset); the medians are reported. Last, with the second
# Tamrind stopped (kill -STOP), the same switches once more: they answer
# within the rendezvous's deadline instead of waiting for it.
#
#   bench/remote-switch.sh BUILD [BUILD ...] [-- ROUNDS]
#
# Each BUILD is a build folder with its tamrind; give one of an older
# revision to compare (docs/performance.md says how it was made).
set -euo pipefail
builds=()
rounds=30
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then rounds=${2:?rounds}; break; fi
  builds+=("$(cd "$1" && pwd)")
  shift
done
[ ${#builds[@]} -gt 0 ] || { echo "usage: bench/remote-switch.sh BUILD [BUILD ...] [-- ROUNDS]"; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Milliseconds of one run of a command, its output dropped.
ms() {
  local a b
  a=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  b=$(date +%s%N)
  echo $(((b - a) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m / 1000 }'; }

n=0
for build in "${builds[@]}"; do
  program=$build/tamrind
  [ -x "$program" ] || { echo "no $program"; exit 1; }
  n=$((n + 1))
  prefix=$work/prefix-$n
  mkdir -p "$prefix" "$work/a" "$work/b"
  export PM_PREFIX=$prefix PM_DISPLAY=headless PM_SCREEN=1920x1080
  # The first start's dialog is answered by a script, as a user would.
  printf 'expect-window 407\nkey Enter\nexpect-window 400\nquit\n' >"$work/first.pms"
  PM_SCRIPT=$work/first.pms "$program" >/dev/null 2>&1
  printf 'expect-window 400\nhold\n' >"$work/hold.pms"
  for w in a b; do
    (cd "$work/$w" && PM_SCRIPT=$work/hold.pms exec "$program" >/dev/null 2>&1) &
    pids+=($!)
  done
  running=${pids[-2]} other=${pids[-1]}
  until "$program" /REFRESH >/dev/null 2>&1; do sleep 0.1; done
  echo "$build (1920x1080, $rounds rounds, medians in ms)"
  for cpus in 0 0,1 all; do
    run=()
    [ "$cpus" = all ] || run=(taskset -c "$cpus")
    : >"$work/next" && : >"$work/lockup" && : >"$work/kill"
    for _ in $(seq "$rounds"); do
      ms "${run[@]}" "$program" /NEXT >>"$work/next"
      ms "${run[@]}" "$program" /LOCKUP >>"$work/lockup"
      ms "${run[@]}" /bin/kill -0 "$running" >>"$work/kill"
    done
    printf '  cpus %-4s /NEXT %7s  /LOCKUP %7s  kill -0 %7s\n' "$cpus" "$(median <"$work/next")" \
      "$(median <"$work/lockup")" "$(median <"$work/kill")"
  done
  kill -STOP "$other"
  printf '  with the other Tamrind stopped: /NEXT %s ms, /LOCKUP %s ms\n' \
    "$(ms timeout 20 "$program" /NEXT | median)" "$(ms timeout 20 "$program" /LOCKUP | median)"
  kill -CONT "$other"
  kill -KILL "$running" "$other" 2>/dev/null || true
  wait "$running" "$other" 2>/dev/null || true
  pids=()
done
