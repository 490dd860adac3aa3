#!/usr/bin/env bash
# The bitmap list's refresh as the user waits for it, whole processes: the
# program starts on the headless display, a script types the folder's
# pattern into the entry field, presses Enter and quits once the list is
# shown. The same run on an empty folder is taken off, which leaves the
# refresh. Two references run on the same folder: `ls -1`, which reads the
# names and looks nothing up, and a walk that looks every name up as the
# search must (`find FOLDER -maxdepth 1 -printf '%s %T@ %f\n'`), the floor.
#
# Each set of processors (one, two, all: BENCH_CPUS, pinned with the
# affinity mask) gets its own rounds. A round runs the four once each, in
# turn forwards and backwards, so that neither the machine's drift nor a
# place in the round favours one of them; its ratios (the round's refresh
# over the same round's `ls -1`, and over its walk) are paired run by run.
# Reported per set: the medians of wall-clock and of processor time (user +
# system) of each, the ratios' median, quartiles and extremes, the share of
# rounds within the goals (BENCH_GOAL_LS, default 1.2, and BENCH_GOAL_WALK,
# default 1.0), the peak resident size of the program and of `ls -1`, and
# the machine's load: before and after the set, and the range of the
# one-minute load over its rounds.
#
#   bench/refresh-vs-ls.sh BUILD FOLDER [ROUNDS]
#
# With BENCH_BEFORE=OTHER-BUILD the program of that build runs too, in the
# same rounds (on the folder and on the empty one), and is reported beside,
# with the ratio of the two refreshes round by round.
#
# ROUNDS defaults to 21. FOLDER is a host folder of files named *.BMP (make
# it once, outside the repository; a small loop creating empty files is
# quickest). Before the timed rounds one run checks that the list holds the
# folder's last name.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:?build folder}" && pwd)
folder=$(cd "${2:?folder of *.BMP files}" && pwd)
rounds=${3:-21}
program=$build/tamrind
[ -x "$program" ] || { echo "no $program"; exit 1; }
before_program=
if [ -n "${BENCH_BEFORE:-}" ]; then
  before_program=$(cd "$BENCH_BEFORE" && pwd)/tamrind
  [ -x "$before_program" ] || { echo "no $before_program"; exit 1; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
empty=$work/empty
mkdir "$empty"

# Host folders lie on drive Z:, the host's root, with backslashes.
os2path() { printf 'Z:%s' "${1//\//\\}"; }
script() {  # script FOLDER [CHECK-LINE]
  cat <<SCRIPT
expect-window 400
click 400/404
key End
key Shift+Home
type "$(os2path "$1")\\\\*.BMP"
key Enter
${2:-idle}
quit
SCRIPT
}
script "$folder" >"$work/folder.pms"
script "$empty" >"$work/empty.pms"
last=$(ls -1 "$folder" | grep -i '\.bmp$' | LC_ALL=C sort | tail -n 1)
[ -n "$last" ] || { echo "$folder holds no *.BMP file"; exit 1; }
script "$folder" "select 400/402 $last" >"$work/check.pms"

export PM_PREFIX=$work/prefix PM_DISPLAY=headless PM_SCRIPT_TIMEOUT=600
# The first run lays the prefix out, takes the offered profile path and
# leaves the empty folder as the one to list at start; that profile is put
# back before every run, so each starts on the empty folder.
{ echo 'click 407/1'; script "$empty"; } >"$work/setup.pms"
PM_SCRIPT=$work/setup.pms "$program" >"$work/setup.log" 2>&1 ||
  { echo "the first run failed:"; cat "$work/setup.log"; exit 1; }
profile=$PM_PREFIX/drive_c/OS2/TAMRIND.INI
[ -f "$profile" ] || { echo "the first run left no $profile"; exit 1; }
cp "$profile" "$work/start.ini"
restore() { cp "$work/start.ini" "$profile"; }
# One run checks that the list holds the folder's last name.
PM_SCRIPT=$work/check.pms "$program" >"$work/check.log" 2>&1 ||
  { echo "the check run failed:"; cat "$work/check.log"; exit 1; }

n=$(ls -1 "$folder" | wc -l)
runs=(folder empty ls find)
[ -n "$before_program" ] && runs+=(before-folder before-empty)
run() {  # run SET NAME: one timed run, its line appended to NAME.t
  case $2 in
  folder | empty)
    restore
    PM_SCRIPT=$work/$2.pms measure "$1" "$work/$2.t" "$program"
    ;;
  before-*)
    restore
    PM_SCRIPT=$work/${2#before-}.pms measure "$1" "$work/$2.t" "$before_program"
    ;;
  ls) measure "$1" "$work/ls.t" ls -1 "$folder" ;;
  find) measure "$1" "$work/find.t" find "$folder" -maxdepth 1 -printf '%s %T@ %f\n' ;;
  esac
}
for set in $(cpu_sets); do
  before=$(load)
  for k in "${runs[@]}" load; do : >"$work/$k.t"; done
  for ((i = 0; i < rounds; i++)); do
    order=("${runs[@]}")
    if ((i % 2)); then
      order=()
      for ((j = ${#runs[@]} - 1; j >= 0; j--)); do order+=("${runs[j]}"); done
    fi
    for k in "${order[@]}"; do run "$set" "$k"; done
    cut -d' ' -f1 /proc/loadavg >>"$work/load.t"
  done
  python3 - "$work" "$n" "$set" "$before" "$(load)" "${BENCH_GOAL_LS:-1.2}" "${BENCH_GOAL_WALK:-1.0}" <<'PY'
import os, statistics, sys
work, n, cpus, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
goal_ls, goal_walk = float(sys.argv[6]), float(sys.argv[7])
names = ["folder", "empty", "ls", "find"]
if os.path.exists(f"{work}/before-folder.t"):
    names += ["before-folder", "before-empty"]
runs = {k: [list(map(int, l.split())) for l in open(f"{work}/{k}.t")] for k in names}
loads = [float(l) for l in open(f"{work}/load.t")]
rounds = len(runs["ls"])
med = lambda k, c: statistics.median(r[c] for r in runs[k]) / 1e6
# The refresh of each round: its run on the folder less its run on the empty folder.
refresh = [[a[c] - b[c] for c in (0, 1)] for a, b in zip(runs["folder"], runs["empty"])]
rw = statistics.median(r[0] for r in refresh) / 1e6
rc = statistics.median(r[1] for r in refresh) / 1e6
def spread(ratios, goal):
    q = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
    within = sum(r <= goal for r in ratios)
    return (f"median {statistics.median(ratios):.2f}x, quartiles {q[0]:.2f}-{q[2]:.2f}x, "
            f"range {min(ratios):.2f}-{max(ratios):.2f}x, {within} of {len(ratios)} rounds <= {goal}x")
print(f"{n} files, {cpus} cpu, {rounds} rounds, medians (wall / processor, ms):")
print(f"  program on the folder    {med('folder', 0):8.1f} / {med('folder', 1):8.1f}")
print(f"  program on empty folder  {med('empty', 0):8.1f} / {med('empty', 1):8.1f}")
print(f"  refresh (the difference) {rw:8.1f} / {rc:8.1f}   {rw * 1e3 / n:5.2f} us a name")
print(f"  ls -1                    {med('ls', 0):8.1f} / {med('ls', 1):8.1f}")
print(f"  find walk                {med('find', 0):8.1f} / {med('find', 1):8.1f}")
for name, ref, goal in (("ls -1", "ls", goal_ls), ("walk", "find", goal_walk)):
    for c, what in ((0, "wall"), (1, "processor")):
        ratios = [r[c] / x[c] for r, x in zip(refresh, runs[ref])]
        print(f"  refresh / {name:5} {what:9} {spread(ratios, goal)}")
if "before-folder" in runs:
    old = [[a[c] - b[c] for c in (0, 1)] for a, b in zip(runs["before-folder"], runs["before-empty"])]
    print(f"  before: refresh          {statistics.median(r[0] for r in old) / 1e6:8.1f} / "
          f"{statistics.median(r[1] for r in old) / 1e6:8.1f}")
    for c, what in ((0, "wall"), (1, "processor")):
        print(f"  before: refresh / ls -1 {what:9} {spread([r[c] / x[c] for r, x in zip(old, runs['ls'])], goal_ls)}")
        print(f"  refresh / before {what:9} {spread([r[c] / o[c] for r, o in zip(refresh, old)], 1.0)}")
whole = [a[0] / b[0] for a, b in zip(runs["folder"], runs["ls"])]
print(f"  whole program / ls -1 wall median {statistics.median(whole):.2f}x")
pk = lambda k: statistics.median(r[2] for r in runs[k]) / 1024
print(f"  peak resident: program {pk('folder'):.1f} MB, ls -1 {pk('ls'):.1f} MB")
print(f"  {before} before, {after} after; one-minute load over the rounds {min(loads):.2f}-{max(loads):.2f}")
PY
done
