#!/usr/bin/env bash
# Plays many seeded headless runs with the sanitized game (address, undefined-behaviour and leak
# checks) and fails on any report. Every character, every map, normal and hard, both bots.
#   scripts/soak.sh BUILD_DIR [RUNS] [PARALLEL]
# SOAK_SECONDS caps each run's game time (default: the whole run, until the clock or death).
set -uo pipefail
build=${1:-build-asan}
runs=${2:-100}
parallel=${3:-6}
game="$build/tarnwick"
[ -x "$game" ] || { echo "soak: $game is not built (make sanitize)" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
characters=($(tail -n +2 "$root/assets/data/Characters.csv" | cut -d, -f1 | tr -d '\r'))
maps=($(tail -n +2 "$root/assets/data/Maps.csv" | cut -d, -f1 | tr -d '\r'))
bots=(kite wander)
out=$(mktemp -d "${TMPDIR:-/tmp}/tw-soak.XXXXXX")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy

# Run i: the character turns fastest, then the map, the difficulty and the bot, so the first
# 2 x characters x maps runs meet every pairing of character and map with both bots.
one() {
  local i=$1
  local nc=${#characters[@]} nm=${#maps[@]}
  local c=${characters[$((i % nc))]}
  local m=${maps[$(((i / nc + i) % nm))]}
  local hard="" mode=normal; [ $(((i / 2) % 2)) -eq 1 ] && hard="--hard" mode=hard
  local bot=${bots[$(((i + i / nc) % 2))]}
  local seed=$((1000 + i))
  local seconds=(); [ -n "${SOAK_SECONDS:-}" ] && seconds=(--seconds "$SOAK_SECONDS")
  local log="$out/run-$i.log"
  local args=(sim --character "$c" --map "$m" $hard --bot "$bot" --seed "$seed" "${seconds[@]}" --json
              --profile "$out/profile-$i")
  echo "tarnwick ${args[*]}" > "$log"
  "$game" "${args[@]}" >> "$log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ] || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
    echo "FAIL run $i (exit $rc): $c $m $mode $bot seed $seed -> $log"
    return 1
  fi
  echo "ok   run $i: $c $m $mode $bot seed $seed"
}

start=$(date +%s)
failed=0
for ((i = 0; i < runs; ++i)); do
  one "$i" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || failed=$((failed + 1)); done
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=$((failed + 1)); done
elapsed=$(($(date +%s) - start))
echo "soak: $runs runs, $failed with reports or failures, ${elapsed}s wall; logs in $out"
[ $failed -eq 0 ] && rm -rf "$out"/profile-*
[ $failed -eq 0 ]
