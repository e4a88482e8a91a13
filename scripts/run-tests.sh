#!/usr/bin/env bash
# Runs every test of a build folder through CTest; window tests get a virtual display when needed.
set -euo pipefail
build=${1:-build}
# No sound card on test machines: SDL's dummy audio driver stands in.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc)
bash "$(dirname "$0")/with-display.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs"
