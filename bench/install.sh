#!/usr/bin/env bash
# Installing a 25 MB bitmap as the user waits for it, whole processes, on a
# PM screen of 1920 x 1080 (PM_SCREEN overrides): Tamrind started with a
# script that lists the folder, selects the bitmap and presses Enter, and
# quits once the desktop shows the picture (the driver runs its next step
# only when the desktop's work has landed). The same run without the Enter
# is also timed; the installation is the difference, and the whole process
# (start, list, install, quit) is reported beside it. The reference is `cp`
# of the file followed by `sync` of the copy (the installation's copy is
# durable, a plain `cp` is not). Each set of processors (one, two, all:
# BENCH_CPUS) gets its own rounds, which alternate the three runs; medians
# of wall-clock and processor time, and the load before and after.
# Goals: the installation at most 1.2x cp + sync, the whole process 2.0x.
#
# Every start finds the desktop as a user's machine has it after a day: a
# 25 MB picture installed before (kept for the start in the prefix's cache),
# which the installation replaces. BENCH_TARGET=missing removes the target
# before each run instead: the start then puts the system's own picture
# back, and shows and keeps it, as after the picture was deleted.
#
#   bench/install.sh [BUILD] [ROUNDS]     (build 7)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export PM_PREFIX="$root/prefix" PM_DISPLAY=headless PM_SCREEN=${PM_SCREEN:-1920x1080}
cd "$root"

# An OS/2 1.x bitmap of 2,900 x 2,900 pels at 24 bits: 25.2 MB.
mkdir -p "$PM_PREFIX"
python3 - "$root/BIG.BMP" <<'PY'
import os, struct, sys
cx = cy = 2900
bits = os.urandom(cx * 3 * cy)
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 26 + len(bits), 0, 0, 26) + struct.pack("<IHHHH", 12, cx, cy, 1, 24))
    f.write(bits)
PY

# First start: the profile path dialog; the bitmap goes into its own folder.
printf 'expect-window 407\nclick 407/1\nquit\n' >first.pms
PM_SCRIPT=first.pms "$build/tamrind" >/dev/null 2>&1
mkdir -p "$PM_PREFIX/drive_c/BIG"
cp BIG.BMP "$PM_PREFIX/drive_c/BIG/BIG.BMP"

list='click 400/404\nkey End\nkey Shift+Home\ntype C:\\BIG\\*.BMP\nkey Enter\nselect 400/402 BIG.BMP\n'
printf "${list}quit\n" >without.pms
printf "${list}key Enter\nexists C:\\\\OS2\\\\BITMAP\\\\TAMRIND.BMP\nquit\n" >with.pms
target=$PM_PREFIX/drive_c/OS2/BITMAP/TAMRIND.BMP

starting=${BENCH_TARGET:-kept}
case $starting in
kept) PM_SCRIPT=with.pms "$build/tamrind" >/dev/null 2>&1 ;;  # the picture of the day before
missing) ;;
*) echo "install: BENCH_TARGET is kept or missing, not $starting" >&2; exit 2 ;;
esac
# Each run's start: the target as the day before left it, or none.
start_as_set() { [ "$starting" = kept ] || rm -f "$target"; }

echo "screen $PM_SCREEN, $rounds rounds a set, medians; the start finds the target $starting"
for set in $(cpu_sets); do
  before=$(load)
  : >with.t; : >without.t; : >cpsync.t
  for ((r = 0; r < rounds; ++r)); do
    rm -f CP.BMP
    start_as_set
    measure "$set" with.t env PM_SCRIPT=with.pms "$build/tamrind"
    start_as_set
    measure "$set" without.t env PM_SCRIPT=without.pms "$build/tamrind"
    measure "$set" cpsync.t sh -c 'cp BIG.BMP CP.BMP && sync CP.BMP'
  done
  paste with.t without.t >pairs.t
  mw=$(median $(column 1 with.t)) mo=$(median $(column 1 without.t)) mc=$(median $(column 1 cpsync.t))
  md=$(median $(awk '{ print $1 - $4 }' pairs.t))
  pw=$(median $(column 2 with.t)) pd=$(median $(awk '{ print $2 - $5 }' pairs.t)) pc=$(median $(column 2 cpsync.t))
  peak=$(median $(column 3 with.t))
  awk -v s="$set" -v w="$mw" -v o="$mo" -v d="$md" -v c="$mc" -v pw="$pw" -v pd="$pd" -v pc="$pc" -v k="$peak" 'BEGIN {
    printf "%s cpu: whole process %.1f ms (%.2fx), without Enter %.1f ms, installation %.1f ms (%.2fx); cp + sync %.1f ms\n",
           s, w / 1e6, w / c, o / 1e6, d / 1e6, d / c, c / 1e6
    printf "       processor: whole %.1f ms, installation %.1f ms, cp + sync %.1f ms; peak resident %.1f MB\n",
           pw / 1e6, pd / 1e6, pc / 1e6, k / 1024
  }'
  echo "       $before before, $(load) after"
done
echo "goals: installation at most 1.2x cp + sync, whole process at most 2.0x"
