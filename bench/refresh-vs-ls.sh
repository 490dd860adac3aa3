#!/usr/bin/env bash
# The bitmap list's refresh as the user waits for it, whole processes: the
# program starts on the headless display, a script types the folder's
# pattern into the entry field, presses Enter and quits once the list is
# shown. The same run on an empty folder is taken off, which leaves the
# refresh. Two references run on the same folder: `ls -1`, which reads the
# names and looks nothing up, and a walk that looks every name up as the
# search must (`find FOLDER -maxdepth 1 -printf '%s %T@ %f\n'`), the floor.
# Each set of processors (one, two, all: BENCH_CPUS, pinned with the
# affinity mask) gets its own rounds, which alternate the four runs so that
# a noisy machine weighs on all alike; the medians of wall-clock and of
# processor time (user + system) are reported, the peak resident size of
# the program and of `ls -1` on the folder, and the load before and after.
#
#   bench/refresh-vs-ls.sh BUILD FOLDER [ROUNDS]
#
# FOLDER is a host folder of files named *.BMP (make it once, outside the
# repository; a small loop creating empty files is quickest). Before the
# timed rounds one run checks that the list holds the folder's last name.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:?build folder}" && pwd)
folder=$(cd "${2:?folder of *.BMP files}" && pwd)
rounds=${3:-7}
program=$build/tamrind
[ -x "$program" ] || { echo "no $program"; exit 1; }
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
for set in $(cpu_sets); do
  before=$(load)
  : >"$work/folder.t"; : >"$work/empty.t"; : >"$work/ls.t"; : >"$work/find.t"
  for ((i = 0; i < rounds; i++)); do
    restore
    PM_SCRIPT=$work/folder.pms measure "$set" "$work/folder.t" "$program"
    restore
    PM_SCRIPT=$work/empty.pms measure "$set" "$work/empty.t" "$program"
    measure "$set" "$work/ls.t" ls -1 "$folder"
    measure "$set" "$work/find.t" find "$folder" -maxdepth 1 -printf '%s %T@ %f\n'
  done
  python3 - "$work" "$n" "$set" "$before" "$(load)" <<'PY'
import statistics, sys
work, n, cpus, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
runs = {k: [list(map(int, l.split())) for l in open(f"{work}/{k}.t")] for k in ("folder", "empty", "ls", "find")}
med = lambda k, c: statistics.median(r[c] for r in runs[k]) / 1e6
diff = lambda c: statistics.median(a[c] - b[c] for a, b in zip(runs["folder"], runs["empty"])) / 1e6
print(f"{n} files, {cpus} cpu, {len(runs['ls'])} rounds, medians (wall / processor, ms):")
print(f"  program on the folder    {med('folder', 0):8.1f} / {med('folder', 1):8.1f}")
print(f"  program on empty folder  {med('empty', 0):8.1f} / {med('empty', 1):8.1f}")
rw, rc = diff(0), diff(1)
lw, lc, fw, fc = med("ls", 0), med("ls", 1), med("find", 0), med("find", 1)
print(f"  refresh (the difference) {rw:8.1f} / {rc:8.1f}   {rw * 1e3 / n:5.2f} us a name")
print(f"  ls -1                    {lw:8.1f} / {lc:8.1f}")
print(f"  find walk                {fw:8.1f} / {fc:8.1f}")
print(f"  refresh / ls -1  wall {rw / lw:.2f}x  processor {rc / lc:.2f}x")
print(f"  refresh / walk   wall {rw / fw:.2f}x  processor {rc / fc:.2f}x")
print(f"  whole program / ls -1 wall {med('folder', 0) / lw:.2f}x")
pk = lambda k: statistics.median(r[2] for r in runs[k]) / 1024
print(f"  peak resident: program {pk('folder'):.1f} MB, ls -1 {pk('ls'):.1f} MB")
print(f"  {before} before, {after} after")
PY
done
