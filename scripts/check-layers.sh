#!/usr/bin/env bash
# Fails when an engine layer includes a layer above it, when the engine includes the game, when a
# game folder includes a folder above it (the run driver's folder above all: the folders below it
# reach it through interfaces it implements, as game/enemies/EnemyRun.h does), or when the game's
# folders include each other in a circle. docs/ARCHITECTURE.md states the same game order; the
# check fails when the doc no longer does.
# Engine layers, lowest first; a folder may include its own folder, its group, and any lower level:
#   0 core
#   1 scene, schedule          (one group: components are scheduled, the scheduler walks objects)
#   2 storage, audio, physics, input, render
#   3 ui
#   4 services
#   5 platform                 (the backend interface, engine/platform/*.h)
#   6 runtime                  (the main loop and the component registry's engine entries)
#   7 platform/sdl, platform/headless (the backends that run the loop)
# Game folders: the table GAME_LEVELS below, lowest first. A folder may include its own folder and
# any folder of a lower level; folders on one level are siblings and include neither of each other.
#   bash scripts/check-layers.sh [ROOT]
#   bash scripts/check-layers.sh --order     (prints the game order, as the doc states it)
set -uo pipefail
# The game's folders, lowest first, one level a line ("top" is the files at the top of game/).
GAME_LEVELS='profile
settings audio achievements
feedback decor menus
relics
weapons
hud
player
enemies pickups
mods
panels
run
replays
screens
top'
RUN_FOLDER=game/run

game_order() {  # the order as one line: "profile < settings, audio, achievements < ... < top"
  local line out=""
  while IFS= read -r line; do
    out+="${out:+ < }${line// /, }"
  done <<<"$GAME_LEVELS"
  echo "$out"
}
if [[ "${1:-}" == "--order" ]]; then
  game_order
  exit 0
fi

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

# The game's folders: every include of another game folder goes down the order.
declare -A game_level=()
level=0
while IFS= read -r line; do
  for folder in $line; do
    if [[ "$folder" == top ]]; then game_level[game]=$level; else game_level[game/$folder]=$level; fi
  done
  level=$((level + 1))
done <<<"$GAME_LEVELS"

game_folder_of() {  # a path under game/ -> its folder ("game/run"; "game" for the files at the top)
  local rest="${1#game/}"
  if [[ "$rest" == */* ]]; then echo "game/${rest%%/*}"; else echo game; fi
}

edges=""
if [[ -d game ]]; then
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    [[ "$target" == game/* ]] || continue
    from=$(game_folder_of "$file")
    to=$(game_folder_of "$target")
    [[ "$from" == "$to" ]] && continue
    edges+="$from $to"$'\n'
    from_level="${game_level[$from]:-?}"
    to_level="${game_level[$to]:-?}"
    if [[ "$from_level" == "?" || "$to_level" == "?" ]]; then
      echo "$file:$line: a game folder with no level: add it to GAME_LEVELS in scripts/check-layers.sh ($target)"
      faults=$((faults + 1))
    elif [[ "$to" == "$RUN_FOLDER" && "$to_level" -gt "$from_level" ]]; then
      echo "$file:$line: $from includes the run driver ($target): reach the run through an interface it implements, as game/enemies/EnemyRun.h does"
      faults=$((faults + 1))
    elif [[ "$to_level" -ge "$from_level" ]]; then
      echo "$file:$line: $from (level $from_level) includes $target (level $to_level)"
      faults=$((faults + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/' game --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' | LC_ALL=C sort)
fi

# Any circle of game folders, whatever the table says (tsort names the folders of each circle).
if [[ -n "$edges" ]]; then
  circle="" first=""
  flush_circle() {
    [[ -n "$circle" ]] || return 0
    echo "check-layers: a circle of game folders: $circle -> $first"
    faults=$((faults + 1))
    circle="" first=""
  }
  while IFS= read -r out; do
    case "$out" in
      *"input contains a loop:"*) flush_circle ;;
      "tsort: "*)
        [[ -z "$first" ]] && first="${out#tsort: }"
        circle+="${circle:+ -> }${out#tsort: }" ;;
    esac
  done < <(LC_ALL=C sort -u <<<"$edges" | tsort 2>&1 >/dev/null)
  flush_circle
fi

# The architecture doc states the order this script enforces.
if [[ -f CMakeLists.txt || -f docs/ARCHITECTURE.md ]]; then
  order=$(game_order)
  if ! grep -qF "$order" docs/ARCHITECTURE.md 2>/dev/null; then
    echo "docs/ARCHITECTURE.md: does not state the game's folder order: $order"
    faults=$((faults + 1))
  fi
fi

if ((faults > 0)); then
  echo "check-layers: $faults fault(s) against the engine's layers or the game's folder order" >&2
  exit 1
fi
echo "check-layers: the engine's layers and the game's folders are one-way: $(game_order)"
