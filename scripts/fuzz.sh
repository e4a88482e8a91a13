#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, a few at a time.
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# New inputs collect in BUILD_DIR/corpus/<target> (the seeds in fuzz/corpus stay as they are);
# a crash is written to BUILD_DIR/crashes/<target>/ and fails the run: fix it, then keep the input
# in fuzz/regressions/<target>/, which the test suite replays.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
shift 2 || true
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(csv template localization cloud input_script game_script mod_folder replay)
cores=$(nproc)
parallel=${FUZZ_JOBS:-$((cores < 3 ? cores : 3))}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

one() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  local dict=() kept=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  [ -d "$root/fuzz/regressions/$t" ] && kept=("$root/fuzz/regressions/$t")
  "$build/fuzz_$t" "$build/corpus/$t" "$root/fuzz/corpus/$t" "${kept[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t/" > "$build/fuzz-$t.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    echo "fuzz $t: FOUND A PROBLEM (exit $rc), see $build/fuzz-$t.log and $build/crashes/$t/"
    return 1
  fi
  echo "fuzz $t: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$') inputs in ${seconds}s"
}

failed=0
for t in "${targets[@]}"; do
  one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || failed=$((failed + 1)); done
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=$((failed + 1)); done
[ $failed -eq 0 ]
