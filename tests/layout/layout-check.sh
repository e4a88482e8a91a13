#!/bin/bash
# Every screen and panel at every screen size, on a fresh profile; the pictures stay in OUT.
# Usage: layout-check.sh TARNWICK OUT [LANGUAGE]
set -u
bin=$1 out=$2 language=${3:-}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
args=(--profile "$profile" layout --out "$out")
[ -n "$language" ] && args+=(--language "$language")
"$bin" "${args[@]}"
