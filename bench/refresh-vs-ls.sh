#!/usr/bin/env bash
# The bitmap list's refresh as the user waits for it, whole processes: the
# program starts on the headless display, a script types the folder's
# pattern into the entry field, presses Enter and quits once the list is
# shown. The same run on an empty folder is taken off, which leaves the
# refresh; `ls -1` of the same folder is the reference. The rounds alternate
# (program on the folder, program on the empty folder, ls) so that a noisy
# machine weighs on all three alike; the medians are reported, and the peak
# resident size of the program and of `ls -1` on the folder.
#
#   bench/refresh-vs-ls.sh BUILD FOLDER [ROUNDS]
#
# FOLDER is a host folder of files named *.BMP (make it once, outside the
# repository; a small loop creating empty files is quickest). Before the
# timed rounds one run checks that the list holds the folder's last name.
set -euo pipefail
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

now() { date +%s%N; }
run() {  # run LOG COMMAND...: wall-clock nanoseconds on stdout, peak KB in LOG
  local start end
  start=$(now)
  /usr/bin/time -f %M -o "$1" "${@:2}" >/dev/null 2>&1 || { echo "failed: ${*:2}" >&2; exit 1; }
  end=$(now)
  echo $((end - start))
}
: >"$work/times"
for ((i = 0; i < rounds; i++)); do
  restore
  a=$(PM_SCRIPT=$work/folder.pms run "$work/mem.folder" "$program")
  restore
  b=$(PM_SCRIPT=$work/empty.pms run "$work/mem.empty" "$program")
  c=$(run "$work/mem.ls" ls -1 "$folder")
  echo "$a $b $c $(cat "$work/mem.folder") $(cat "$work/mem.ls")" >>"$work/times"
done
n=$(ls -1 "$folder" | wc -l)
python3 - "$work/times" "$n" <<'PY'
import statistics, sys
rows = [list(map(int, l.split())) for l in open(sys.argv[1])]
n = int(sys.argv[2])
med = lambda k: statistics.median(r[k] for r in rows)
refresh = statistics.median(r[0] - r[1] for r in rows) / 1e6
ls = med(2) / 1e6
print(f"{n} files, {len(rows)} rounds, medians:")
print(f"  program on the folder   {med(0) / 1e6:9.1f} ms")
print(f"  program on empty folder {med(1) / 1e6:9.1f} ms")
print(f"  refresh (the difference){refresh:9.1f} ms   {refresh * 1e3 / n:6.2f} us a name")
print(f"  ls -1                   {ls:9.1f} ms   {ls * 1e3 / n:6.2f} us a name")
print(f"  refresh / ls -1         {refresh / ls:9.2f}x")
print(f"  peak resident size: program {med(3) / 1024:.1f} MB, ls -1 {med(4) / 1024:.1f} MB, ratio {med(3) / med(4):.2f}x")
PY
