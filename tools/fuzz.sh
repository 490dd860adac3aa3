#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz (built into build-fuzz/ with
# TAMRIND_FUZZ=ON; docs/fuzzing.md).
#
#   tools/fuzz.sh [TARGET...]          each target once over every input of
#                                      its corpus: seeds and regression cases
#   tools/fuzz.sh SECONDS [TARGET...]  each target fuzzes that long, starting
#                                      from its corpus
#
# A timed run keeps what it finds in build-fuzz/fuzz-work/<target>/ (new
# inputs) and build-fuzz/fuzz-crashes/<target>/ (inputs that crash, to be
# added to tests/fuzz/corpus/<target>/ once mended), and prints one line per
# target: inputs run, new inputs, crashes. FUZZ_BUILD names another build
# folder. The exit status is 1 when any target crashed or is missing.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=""
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The inputs of a target: the files of its corpus folder and its entries in
# tests/fuzz/seeds.txt.
inputs() {
  local target=$1
  find "tests/fuzz/corpus/$target" -type f | sort
  while read -r t path; do
    [[ $t == "$target" ]] || continue
    if [[ -f $path ]]; then
      echo "$path"
    else
      echo "fuzz: seed $path of $target is not there; skipped" >&2
    fi
  done < <(grep -v '^#' tests/fuzz/seeds.txt)
}

failed=0
summary=()
for target in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$target"
  if [[ ! -x $bin ]]; then
    echo "fuzz: $bin is not built (cmake -DTAMRIND_FUZZ=ON with clang, target fuzz)" >&2
    failed=1
    continue
  fi
  mapfile -t files < <(inputs "$target")
  if [[ -z $seconds ]]; then
    # Each input once.
    if ! out=$("$bin" "${files[@]}" 2>&1); then
      echo "$out" | tail -40 >&2
      echo "fuzz: $target fails on its corpus" >&2
      failed=1
    else
      summary+=("$(printf '%-18s %4d inputs: ok' "$target" "${#files[@]}")")
    fi
    continue
  fi
  work="$build/fuzz-work/$target"
  crashes="$build/fuzz-crashes/$target"
  mkdir -p "$work" "$crashes"
  cp -n "${files[@]}" "$work/" 2>/dev/null
  log="$build/fuzz-work/$target.log"
  before=$(find "$work" -type f | wc -l)
  "$bin" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -close_fd_mask=3 -artifact_prefix="$crashes/" "$work" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(( $(find "$work" -type f | wc -l) - before ))
  ncrash=$(find "$crashes" -type f | wc -l)
  if [[ $status -ne 0 || $ncrash -ne 0 ]]; then
    failed=1
    grep -E "ERROR|SUMMARY|fuzz:|Test unit written" "$log" | head -5 >&2
  fi
  summary+=("$(printf '%-18s %10s inputs run, %5d new inputs, %d crashes' "$target" "${runs:-?}" "$found" "$ncrash")")
done
printf '%s\n' "${summary[@]}"
exit $failed
