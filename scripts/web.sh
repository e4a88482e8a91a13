#!/usr/bin/env bash
# The browser build (see web/): `build` makes it in WEB_BUILD (default build-web) from the native
# build's generated data (BUILD, default build); `serve` serves it on 127.0.0.1; `check` builds,
# serves and walks it in headless Chromium (web/check.mjs), with its screenshots and figures in
# WEB_BUILD/web-check.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-build}"
BUILD="${BUILD:-build}"
WEB_BUILD="${WEB_BUILD:-build-web}"
JOBS="${JOBS:-$(nproc)}"
PORT="${PORT:-8080}"
# Debian's emscripten finds its JavaScript tools (acorn and friends) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
# ccache keys on paths below the clone, so another clone of the same sources hits its cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

build() {
  local prefix
  prefix="$(bash scripts/web-deps.sh | tail -1)"
  # The sprite atlases come from the native build's tools.
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$BUILD" -j "$JOBS" --target tw_art
  # Libraries from another prefix (new versions, a changed recipe) mean a fresh configuration.
  if [ -f "$WEB_BUILD/CMakeCache.txt" ] && ! grep -qx "TW_WEB_PREFIX:PATH=$prefix" "$WEB_BUILD/CMakeCache.txt"; then
    rm -rf "$WEB_BUILD/CMakeCache.txt" "$WEB_BUILD/CMakeFiles"
  fi
  emcmake cmake -S . -B "$WEB_BUILD" -DCMAKE_BUILD_TYPE=Release -DTW_WEB_PREFIX:PATH="$prefix" \
    -DTW_WEB_DATA_BUILD="$(cd "$BUILD" && pwd)" > /dev/null
  cmake --build "$WEB_BUILD" -j "$JOBS" --target tarnwick tarnwick-peak
}

# What a browser downloads, compressed as a web server sends it (gzip, the level servers use for
# files they compress ahead).
sizes() {
  local total=0 f raw gz
  for f in index.html tarnwick.js tarnwick.wasm tarnwick.data; do
    raw=$(stat -c %s "$WEB_BUILD/$f")
    gz=$(gzip -9 -c "$WEB_BUILD/$f" | wc -c)
    total=$((total + gz))
    printf 'web: %-14s %9d bytes, %9d gzipped\n' "$f" "$raw" "$gz"
  done
  printf 'web: download %d bytes gzipped (%s MB)\n' "$total" "$(awk -v t="$total" 'BEGIN { printf "%.1f", t / 1000000 }')"
}

case "$what" in
  build)
    build
    sizes
    ;;
  serve)
    echo "web: http://127.0.0.1:$PORT/ (Ctrl+C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$WEB_BUILD" "$PORT"
    ;;
  check)
    build
    sizes
    node_dir="$(ls -d "${TW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-web}"/node-playwright-* | tail -1)"
    # A free port of the loopback, for this check alone.
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    python3 -m http.server --bind 127.0.0.1 --directory "$WEB_BUILD" "$port" > "$WEB_BUILD/web-check-server.log" 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do
      python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
      sleep 0.1
    done
    PLAYWRIGHT="$node_dir" node web/check.mjs "http://127.0.0.1:$port/index.html" "$WEB_BUILD/web-check"
    ;;
  *)
    echo "usage: $0 build|serve|check" >&2
    exit 2
    ;;
esac
