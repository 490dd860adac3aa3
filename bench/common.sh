# Shared by the whole-process bench scripts (sourced, not run).
#
#   measure SET OUT COMMAND...   runs COMMAND pinned to SET ("1", "2" or
#                                "all" processors); appends "wall-ns cpu-ns
#                                peak-KB" to OUT; the command's output is
#                                dropped, and shown if it fails
#   load                         the load averages, to note beside a figure
#   median N...                  the median of the numbers given
#   cpu_sets                     the sets to run on: $BENCH_CPUS, else "1 2 all"
#   pinned_to SET                the taskset prefix for SET ("1", "2" or
#                                "all"): the first processors this script
#                                may use, so a run under `taskset -c 4-9`
#                                keeps to 4 and 5; empty for "all"
#   noisy_bitmaps DIR NAME...    writes each NAME in DIR: an OS/2 1.x bitmap
#                                of 2,900 x 2,900 random pels at 24 bits
#                                (25.2 MB), the hardest to compress
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

measure() {
  local set=$1 out=$2 log
  shift 2
  log=$(mktemp)
  if ! python3 "$bench_dir/measure.py" --cpus "$set" --out "$log.line" -- "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log" "$log.line"
    return 1
  fi
  cat "$log.line" >>"$out"
  rm -f "$log" "$log.line"
}

load() { python3 "$bench_dir/measure.py" --load; }

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

cpu_sets() { echo "${BENCH_CPUS:-1 2 all}"; }

pinned_to() {
  [ "$1" = all ] && return 0
  python3 -c 'import os, sys
n = int(sys.argv[1])
allowed = sorted(os.sched_getaffinity(0))
if n < 1 or n > len(allowed):
    sys.exit(f"pin: {n} processors asked, {len(allowed)} available")
print("taskset -c " + ",".join(map(str, allowed[:n])))' "$1"
}

# column K of every line of FILE (1: wall, 2: processor, 3: peak)
column() { awk -v k="$1" '{ print $k }' "$2"; }

noisy_bitmaps() {
  python3 - "$@" <<'PY'
import os, struct, sys
cx = cy = 2900
for name in sys.argv[2:]:
    bits = os.urandom(cx * 3 * cy)
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 26 + len(bits), 0, 0, 26) + struct.pack("<IHHHH", 12, cx, cy, 1, 24))
        f.write(bits)
PY
}
