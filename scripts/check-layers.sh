#!/usr/bin/env bash
# Fails when an engine layer includes a layer above it, when the engine includes the game, or when
# the enemies include the run driver (they reach it through EnemyRun, the driver includes them).
# Layers, lowest first; a folder may include its own folder, its group, and any lower level:
#   0 core
#   1 scene, schedule          (one group: components are scheduled, the scheduler walks objects)
#   2 storage, audio, physics, input, render
#   3 ui
#   4 services
#   5 platform                 (the backend interface, engine/platform/*.h)
#   6 runtime                  (the main loop and the component registry's engine entries)
#   7 platform/sdl, platform/headless (the backends that run the loop)
#   bash scripts/check-layers.sh [ROOT]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
[[ -d engine ]] || { echo "check-layers: no engine/ under $root" >&2; exit 2; }

layer_of() {  # path below engine/ -> "level group"
  case "$1" in
    platform/sdl/*|platform/headless/*) echo "7 backend" ;;
    platform/*) echo "5 platform" ;;
    runtime/*) echo "6 runtime" ;;
    services/*) echo "4 services" ;;
    ui/*) echo "3 ui" ;;
    storage/*|audio/*|physics/*|input/*|render/*) echo "2 ${1%%/*}" ;;
    scene/*|schedule/*) echo "1 scene" ;;
    core/*) echo "0 core" ;;
    *) echo "? ${1%%/*}" ;;
  esac
}

faults=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
  case "$target" in
    game/*|app/*)
      echo "$file:$line: the engine includes the game: $target"
      faults=$((faults + 1))
      continue ;;
    engine/*) ;;
    *) continue ;;
  esac
  read -r from_level from_group <<<"$(layer_of "${file#engine/}")"
  read -r to_level to_group <<<"$(layer_of "${target#engine/}")"
  if [[ "$from_level" == "?" || "$to_level" == "?" ]]; then
    echo "$file:$line: a folder with no layer: add it to scripts/check-layers.sh ($target)"
    faults=$((faults + 1))
  elif [[ "$from_group" != "$to_group" && "$to_level" -ge "$from_level" ]]; then
    echo "$file:$line: engine/${from_group%%-*} (layer $from_level) includes $target (layer $to_level)"
    faults=$((faults + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' | LC_ALL=C sort)

# Game folders that must not include another (the second includes the first).
while read -r from to; do
  [[ -d "$from" ]] || continue
  while IFS= read -r hit; do
    echo "$hit: $from includes $to"
    faults=$((faults + 1))
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$to/" "$from" --include='*.h' --include='*.cpp' | LC_ALL=C sort | cut -d: -f1,2)
done <<'PAIRS'
game/enemies game/run
PAIRS

if ((faults > 0)); then
  echo "check-layers: $faults include(s) against the engine's layers" >&2
  exit 1
fi
echo "check-layers: the engine's layers are one-way, and the enemies do not include the run driver"
