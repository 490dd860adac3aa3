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

# private_xvfb DIR SIZE [OPTION...]: starts an Xvfb of SIZE (WxHxDEPTH) on a
# display it finds free, and waits for it; sets bench_xvfb to its pid (the
# caller's cleanup ends it) and bench_display to ":N" (the caller exports it
# as DISPLAY where its runs should see it). Fails if the server does not come.
private_xvfb() {
  local dir=$1 size=$2
  shift 2
  Xvfb -displayfd 9 -screen 0 "$size" -nolisten tcp "$@" 9>"$dir/display" 2>/dev/null &
  bench_xvfb=$!
  until [ -s "$dir/display" ]; do
    kill -0 "$bench_xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.05
  done
  bench_display=":$(cat "$dir/display")"
}

# VmRSS of process PID, as "N.N MB"
rss() { awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }

# how many GL, EGL or DRI libraries process PID maps (a window drawn through
# shared memory should map none)
gl_libraries() { grep -c -E 'libGL|libEGL|libgbm|_dri\.so|libgallium|libLLVM' "/proc/$1/maps" || true; }

# idle_processor PID SECONDS: the processor time PID takes while this sleeps
# SECONDS, said as one line
idle_processor() {
  local t0 t1
  t0=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  sleep "$2"
  t1=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  awk -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s="$2" \
    'BEGIN { printf "processor time while idle for %d s: %.2f s (%.3f%%)\n", s, t / hz, 100 * t / hz / s }'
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
