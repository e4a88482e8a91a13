#!/usr/bin/env bash
# Runs a command with a display: the real one when there is one, else a virtual X server, so that
# window tests and drawing benchmarks work on machines without a screen (CI).
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
